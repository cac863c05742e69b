#include "tables.h"

#include <QRegularExpression>

#include <algorithm>

QString csvField(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvRecord(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) out << csvField(f);
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString resultsTable(const Study& study) {
    QString text = csvRecord({"subject", "session", "date", "time", "step", "key", "value"});
    for (const StudySession& s : study.sessions)
        for (const ResultLine& r : s.results) text += csvRecord({s.subject, s.session, s.date, s.time, r.step, r.key, r.value});
    return text;
}

const std::vector<SummaryColumn>& summaryColumns() {
    using C = SummaryColumn;
    static const std::vector<SummaryColumn> columns{
        {"digit_span_forward_longest", "VDStest\\d*", "LongestCorrect", C::First},
        {"digit_span_forward_correct", "VDStest\\d*", "NumberCorrect", C::First},
        {"digit_span_backward_longest", "RVDStest\\d*", "LongestCorrect", C::First},
        {"digit_span_backward_correct", "RVDStest\\d*", "NumberCorrect", C::First},
        {"visual_span_longest", "SOVMtest\\d*", "LongestCorrect", C::First},
        {"visual_span_correct", "SOVMtest\\d*", "NumberCorrect", C::First},
        {"tapping1_count", "TAP1test1", "ClickCount", C::First},
        {"tapping1_average_pause", "TAP1test1", "AveragePause", C::First},
        {"tapping1_sd_pause", "TAP1test1", "StdevPause", C::First},
        {"tapping1_count_first_half", "TAP1test1", "ClickCount1", C::First},
        {"tapping1_count_second_half", "TAP1test1", "ClickCount2", C::First},
        {"tapping2_count", "TAP1test2", "ClickCount", C::First},
        {"tapping2_average_pause", "TAP1test2", "AveragePause", C::First},
        {"tapping2_sd_pause", "TAP1test2", "StdevPause", C::First},
        {"tapping2_count_first_half", "TAP1test2", "ClickCount1", C::First},
        {"tapping2_count_second_half", "TAP1test2", "ClickCount2", C::First},
        {"reaction_time_trials", "RTtest\\d*", "\\d+", C::CountKeys},
        {"reaction_time_median", "RTtest\\d*", "\\d+", C::Median},
        {"reaction_time_mean", "RTtest\\d*", "\\d+", C::Mean},
        {"word_recognition_answers", "STWtest\\d*", "Response \\d+", C::CountKeys},
        {"word_recognition_median_time", "STWtest\\d*", "ResponseTime \\d+", C::Median},
        {"effort_correct", "MALtest\\d*", "NumberCorrect", C::Sum},
        {"effort_items", "MALtest\\d*", "Correct \\d+", C::CountKeys},
        {"interference1_correct", "VIT1test\\d*", "NumberCorrect", C::First},
        {"interference1_time", "VIT1test\\d*", "TimeElapsed", C::First},
        {"interference2_correct", "VIT2test\\d*", "NumberCorrect", C::First},
        {"interference2_time", "VIT2test\\d*", "TimeElapsed", C::First},
        {"attention1_time", "SAT1test\\d*", "TimeElapsed", C::First},
        {"attention1_errors", "SAT1test\\d*", "Errors", C::First},
        {"attention1_timed_out", "SAT1test\\d*", "Timeout", C::First},
        {"attention2_time", "SAT2test\\d*", "TimeElapsed", C::First},
        {"attention2_errors", "SAT2test\\d*", "Errors", C::First},
        {"attention2_timed_out", "SAT2test\\d*", "Timeout", C::First},
        {"recognition_answers", "REC\\d*test\\d*", "\\d+", C::CountKeys},
        {"recognition_yes", "REC\\d*test\\d*", "\\d+", C::CountYes},
        {"working_memory_targets", "WMemtest\\d*", "TargetOffset\\d+", C::CountKeys},
        {"working_memory_taps", "WMemtest\\d*", "ResponseTime\\d+-\\d+", C::CountKeys},
        {"time_estimation_trials", "TEtest\\d*", "Trial\\d+", C::CountKeys},
    };
    return columns;
}

namespace {

QRegularExpression wholeName(const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)),
                              QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

QString summaryValue(const StudySession& session, const SummaryColumn& column) {
    const QRegularExpression steps = wholeName(column.steps);
    const QRegularExpression keys = wholeName(column.key);
    std::vector<qint64> numbers;
    qint64 sum = 0;
    int count = 0, yes = 0;
    for (const ResultLine& r : session.results) {
        if (!steps.match(r.step).hasMatch() || !keys.match(r.key).hasMatch()) continue;
        if (column.kind == SummaryColumn::First) return r.value;
        ++count;
        if (r.value == QLatin1String("yes")) ++yes;
        bool number = false;
        const qint64 v = r.value.toLongLong(&number);
        if (number) {
            numbers.push_back(v);
            sum += v;
        }
    }
    switch (column.kind) {
    case SummaryColumn::First: return QString();
    case SummaryColumn::CountKeys: return count ? QString::number(count) : QString();
    case SummaryColumn::CountYes: return count ? QString::number(yes) : QString();
    case SummaryColumn::Sum: return numbers.empty() ? QString() : QString::number(sum);
    case SummaryColumn::Mean:
        return numbers.empty() ? QString() : QString::number(double(sum) / double(numbers.size()), 'f', 1);
    case SummaryColumn::Median: {
        if (numbers.empty()) return QString();
        std::sort(numbers.begin(), numbers.end());
        const size_t n = numbers.size();
        if (n % 2) return QString::number(numbers[n / 2]);
        const qint64 twice = numbers[n / 2 - 1] + numbers[n / 2];
        return twice % 2 ? QString::number(double(twice) / 2.0, 'f', 1) : QString::number(twice / 2);
    }
    }
    return QString();
}

QString summaryTable(const Study& study) {
    QStringList header{"subject", "session", "date", "time", "source"};
    for (const SummaryColumn& c : summaryColumns()) header << QString::fromLatin1(c.name);
    QString text = csvRecord(header);
    for (const StudySession& s : study.sessions) {
        QStringList row{s.subject, s.session, s.date, s.time, s.source};
        for (const SummaryColumn& c : summaryColumns()) row << summaryValue(s, c);
        text += csvRecord(row);
    }
    return text;
}
