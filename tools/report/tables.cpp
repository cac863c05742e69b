/*
 * Builds the study's two CSV tables: one row per results line, and one row per session with its
 * scores. Each summary column's step and key patterns are compiled once and found by the column's
 * position in summaryColumns(). A score is taken only from each step's last run with no cut-off
 * line (chosenRuns); summaryValue then reduces the matching lines by the column's kind, while maze
 * columns read mazeOutcome instead. scoresOf works out every column and test run of a session
 * once, and summaryTable lays those maps out in the study's session order.
 */
#include "tables.h"

#include "outcomes.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <map>

// A field with no comma, quote, CR or LF passes through unchanged; otherwise inner quotes are
// doubled before wrapping, so a"b becomes "a""b".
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
    // Every record, the last one included, ends in CR LF.
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString isoDate(const QString& date) {
    // Separators may differ within one date ("5.1-2026" matches). The day-first form is tried
    // first: "05/01/2026" gives day 5, month 1, so "2026-01-05". If neither pattern matches, d
    // stays default-constructed and invalid. An impossible date such as 31/02/2026 also gives an
    // invalid QDate, so both cases return an empty string.
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    QDate d;
    if (const QRegularExpressionMatch m = dayFirst.match(date.trimmed()); m.hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const QRegularExpressionMatch m = iso.match(date.trimmed()); m.hasMatch())
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString isoTime(const QString& time) {
    // The seconds group is optional. A missing capture is an empty string, which toInt reads as 0,
    // so "9:05" becomes "09:05:00". An out-of-range time such as "25:00" gives an invalid QTime
    // and an empty result.
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = clock.match(time.trimmed());
    if (!m.hasMatch()) return QString();
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString resultsTable(const Study& study) {
    // The column order here is what readers of results.csv rely on; each row below must list its
    // fields in the same order.
    QString text = csvRecord({"subject", "session", "date", "time", "step", "key", "value", "run", "seq", "complete", "date_iso", "time_iso"});
    for (const StudySession& s : study.sessions) {
        // The ISO forms are worked out once per session and repeated on every one of its result
        // rows.
        const QString date = isoDate(s.date), time = isoTime(s.time);
        for (const ResultLine& r : s.results)
            text += csvRecord({s.subject, s.session, s.date, s.time, r.step, r.key, r.value, QString::number(r.run),
                               QString::number(r.seq), r.complete, date, time});
    }
    return text;
}

// Every mainScore in this table names a column in summaryColumns(), and every id is the test field
// of at least one column.
const std::vector<TestFamily>& testFamilies() {
    static const std::vector<TestFamily> tests{
        {"digit_span_forward", "Number Memory Test", "digit_span_forward_longest"},
        {"digit_span_backward", "Reverse Number Memory Test", "digit_span_backward_longest"},
        {"visual_span", "Span of Visual Memory Test", "visual_span_longest"},
        {"tapping1", "Tapping Test (first hand)", "tapping1_count"},
        {"tapping2", "Tapping Test (second hand)", "tapping2_count"},
        {"reaction_time", "Choice Reaction Time Test", "reaction_time_median"},
        {"word_recognition", "Spot The Real Word Test", "word_recognition_answers"},
        {"effort", "Number Recognition Test", "effort_correct"},
        {"interference1", "Word Interference Test (first part)", "interference1_time"},
        {"interference2", "Word Interference Test (second part)", "interference2_time"},
        {"attention1", "Switching of Attention Test (first part)", "attention1_time"},
        {"attention2", "Switching of Attention Test (second part)", "attention2_time"},
        {"recognition", "Vocabulary Recall Test", "recognition_yes"},
        {"working_memory", "Working Memory Task", "working_memory_taps"},
        {"time_estimation", "Timing", "time_estimation_trials"},
        {"executive", "Executive Function Test", "executive_errors"},
    };
    return tests;
}

const std::vector<SummaryColumn>& summaryColumns() {
    using C = SummaryColumn;
    // Order matters: patternsOf finds a column's compiled patterns by its index here. summaryTable
    // moves every column from kFirstAddedColumn onward to after the station block. Each column's
    // test must be a testFamilies() id for scoredRun to count it.
    static const std::vector<SummaryColumn> columns{
        {"digit_span_forward_longest", "VDStest\\d*", "LongestCorrect", C::First, "digit_span_forward"},
        {"digit_span_forward_correct", "VDStest\\d*", "NumberCorrect", C::First, "digit_span_forward"},
        {"digit_span_backward_longest", "RVDStest\\d*", "LongestCorrect", C::First, "digit_span_backward"},
        {"digit_span_backward_correct", "RVDStest\\d*", "NumberCorrect", C::First, "digit_span_backward"},
        {"visual_span_longest", "SOVMtest\\d*", "LongestCorrect", C::First, "visual_span"},
        {"visual_span_correct", "SOVMtest\\d*", "NumberCorrect", C::First, "visual_span"},
        {"tapping1_count", "TAP1test1", "ClickCount", C::First, "tapping1"},
        {"tapping1_average_pause", "TAP1test1", "AveragePause", C::First, "tapping1"},
        {"tapping1_sd_pause", "TAP1test1", "StdevPause", C::First, "tapping1"},
        {"tapping1_count_first_half", "TAP1test1", "ClickCount1", C::First, "tapping1"},
        {"tapping1_count_second_half", "TAP1test1", "ClickCount2", C::First, "tapping1"},
        {"tapping2_count", "TAP1test2", "ClickCount", C::First, "tapping2"},
        {"tapping2_average_pause", "TAP1test2", "AveragePause", C::First, "tapping2"},
        {"tapping2_sd_pause", "TAP1test2", "StdevPause", C::First, "tapping2"},
        {"tapping2_count_first_half", "TAP1test2", "ClickCount1", C::First, "tapping2"},
        {"tapping2_count_second_half", "TAP1test2", "ClickCount2", C::First, "tapping2"},
        {"reaction_time_trials", "RTtest\\d*", "\\d+", C::CountKeys, "reaction_time"},
        {"reaction_time_median", "RTtest\\d*", "\\d+", C::Median, "reaction_time"},
        {"reaction_time_mean", "RTtest\\d*", "\\d+", C::Mean, "reaction_time"},
        {"word_recognition_answers", "STWtest\\d*", "Response \\d+", C::CountKeys, "word_recognition"},
        {"word_recognition_median_time", "STWtest\\d*", "ResponseTime \\d+", C::Median, "word_recognition"},
        {"effort_correct", "MALtest\\d*", "NumberCorrect", C::Sum, "effort"},
        {"effort_items", "MALtest\\d*", "Correct \\d+", C::CountKeys, "effort"},
        {"interference1_correct", "VIT1test\\d*", "NumberCorrect", C::First, "interference1"},
        {"interference1_time", "VIT1test\\d*", "TimeElapsed", C::First, "interference1"},
        {"interference2_correct", "VIT2test\\d*", "NumberCorrect", C::First, "interference2"},
        {"interference2_time", "VIT2test\\d*", "TimeElapsed", C::First, "interference2"},
        {"attention1_time", "SAT1test\\d*", "TimeElapsed", C::First, "attention1"},
        {"attention1_errors", "SAT1test\\d*", "Errors", C::First, "attention1"},
        {"attention1_timed_out", "SAT1test\\d*", "Timeout", C::First, "attention1"},
        {"attention2_time", "SAT2test\\d*", "TimeElapsed", C::First, "attention2"},
        {"attention2_errors", "SAT2test\\d*", "Errors", C::First, "attention2"},
        {"attention2_timed_out", "SAT2test\\d*", "Timeout", C::First, "attention2"},
        {"recognition_answers", "REC\\d*test\\d*", "\\d+", C::CountKeys, "recognition"},
        {"recognition_yes", "REC\\d*test\\d*", "\\d+", C::CountYes, "recognition"},
        {"working_memory_targets", "WMemtest\\d*", "TargetOffset\\d+", C::CountKeys, "working_memory"},
        {"working_memory_taps", "WMemtest\\d*", "ResponseTime\\d+-\\d+", C::CountKeys, "working_memory"},
        {"time_estimation_trials", "TEtest\\d*", "Trial\\d+", C::CountKeys, "time_estimation"},
        // Columns added later stand at the end of the table (see summaryTable).
        {"executive_completed", "ExeTest\\d*", "completed", C::Maze, "executive"},
        {"executive_errors", "ExeTest\\d*", "errors", C::Maze, "executive"},
        {"executive_moves", "ExeTest\\d*", "moves", C::Maze, "executive"},
        {"executive_time", "ExeTest\\d*", "time", C::Maze, "executive"},
    };
    return columns;
}

namespace {

// anchoredPattern makes the pattern match only the whole name, so "TAP1test1" does not match
// "TAP1test10". Matching ignores case.
QRegularExpression wholeName(const char* pattern) {
    QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)), QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    return re;
}

// Each column's step and key patterns, made once.
struct ColumnPatterns {
    QRegularExpression steps, keys;
};
const ColumnPatterns& patternsOf(const SummaryColumn& column) {
    // Built on first use, in the same order as summaryColumns(), so index i holds the patterns of
    // column i.
    static const std::vector<ColumnPatterns> patterns = [] {
        std::vector<ColumnPatterns> p;
        for (const SummaryColumn& c : summaryColumns()) p.push_back({wholeName(c.steps), wholeName(c.key)});
        return p;
    }();
    // The index comes from the column's address within the static vector. This holds only for a
    // reference to an element of summaryColumns() itself; a copied SummaryColumn would give a
    // meaningless index.
    return patterns[size_t(&column - summaryColumns().data())];
}

// Per matching step, the run its scores come from: the last run with no line cut off.
std::map<QString, int> chosenRuns(const StudySession& s, const QRegularExpression& steps) {
    // Two passes are needed: the first marks every step|run pair that has a line not complete, and
    // the second keeps the highest unmarked run per step. Example: if run 2 has a "no" line, run 1
    // is chosen. A step whose runs are all cut off gets no entry.
    std::map<QString, int> chosen;
    std::map<QString, bool> cutOff;  // step|run -> some line of it is not complete
    for (const ResultLine& r : s.results)
        if (r.complete == QLatin1String("no") && steps.match(r.step).hasMatch()) cutOff[r.step + '|' + QString::number(r.run)] = true;
    for (const ResultLine& r : s.results) {
        if (!steps.match(r.step).hasMatch() || cutOff.count(r.step + '|' + QString::number(r.run))) continue;
        // operator[] inserts 0 for a step seen for the first time, and max then raises it to the
        // run.
        int& run = chosen[r.step];
        run = std::max(run, r.run);
    }
    return chosen;
}

// Returns empty when the session has no maze outcome. Any key other than completed, errors or
// moves yields the time, which is empty when timeMs is negative.
QString mazeValue(const StudySession& s, const SummaryColumn& c) {
    const std::optional<MazeOutcome> m = mazeOutcome(s);
    if (!m) return QString();
    const QLatin1String key(c.key);
    if (key == QLatin1String("completed")) return m->completed ? QStringLiteral("yes") : QStringLiteral("no");
    if (key == QLatin1String("errors")) return QString::number(m->errors);
    if (key == QLatin1String("moves")) return QString::number(m->moves);
    return m->timeMs >= 0 ? QString::number(m->timeMs) : QString();
}

// The summary columns in the order of the table: the first ones, then those added since.
const char* const kFirstAddedColumn = "executive_completed";

}  // namespace

QString summaryValue(const StudySession& session, const SummaryColumn& column) {
    // Maze columns take their figures from mazeOutcome and never use the step or key patterns.
    if (column.kind == SummaryColumn::Maze) return mazeValue(session, column);
    const QRegularExpression& steps = patternsOf(column).steps;
    const QRegularExpression& keys = patternsOf(column).keys;
    // This holds one run per step, so lines of other runs of the same step are skipped below.
    const std::map<QString, int> runs = chosenRuns(session, steps);
    std::vector<qint64> numbers;
    qint64 sum = 0;
    int count = 0, yes = 0;
    for (const ResultLine& r : session.results) {
        if (!steps.match(r.step).hasMatch() || !keys.match(r.key).hasMatch()) continue;
        const auto run = runs.find(r.step);
        // Lines of a step with no chosen run (all its runs cut off) are skipped here too.
        if (run == runs.end() || run->second != r.run) continue;
        // First returns the first matching line's value in results order, even when that value is
        // empty.
        if (column.kind == SummaryColumn::First) return r.value;
        ++count;
        // Only the exact lowercase "yes" is counted.
        if (r.value == QLatin1String("yes")) ++yes;
        bool number = false;
        // Values that are not whole numbers, such as "12.5" or "", still count toward count but
        // are left out of sum, mean and median.
        const qint64 v = r.value.toLongLong(&number);
        if (number) {
            numbers.push_back(v);
            sum += v;
        }
    }
    switch (column.kind) {
    case SummaryColumn::First:
    // First reaches this point only when no line matched.
    case SummaryColumn::Maze: return QString();
    case SummaryColumn::CountKeys: return count ? QString::number(count) : QString();
    // This is empty when no line matched, but "0" when lines matched and none said yes.
    case SummaryColumn::CountYes: return count ? QString::number(yes) : QString();
    case SummaryColumn::Sum: return numbers.empty() ? QString() : QString::number(sum);
    case SummaryColumn::Mean:
        // Example: 3, 4 and 6 give 13 / 3, written as "4.3".
        return numbers.empty() ? QString() : QString::number(double(sum) / double(numbers.size()), 'f', 1);
    case SummaryColumn::Median: {
        if (numbers.empty()) return QString();
        std::sort(numbers.begin(), numbers.end());
        const size_t n = numbers.size();
        // With an odd count the middle value is used as is, for example 1, 5, 9 gives "5".
        if (n % 2) return QString::number(numbers[n / 2]);
        // With an even count the two middle values are added first. Their sum decides the format:
        // 3 and 6 give 9, which is odd, so "4.5"; 4 and 6 give 10, so "5".
        const qint64 twice = numbers[n / 2 - 1] + numbers[n / 2];
        return twice % 2 ? QString::number(double(twice) / 2.0, 'f', 1) : QString::number(twice / 2);
    }
    }
    return QString();
}

// The result is the highest run among all of the family's columns. For a maze column this is the
// outcome's run; for other columns it is the chosen run of each matching step. If nothing matched,
// run stays 0 and the result is empty.
QString scoredRun(const StudySession& session, const TestFamily& test) {
    int run = 0;
    for (const SummaryColumn& c : summaryColumns()) {
        if (QLatin1String(c.test) != QLatin1String(test.id)) continue;
        if (c.kind == SummaryColumn::Maze) {
            if (const std::optional<MazeOutcome> m = mazeOutcome(session)) run = std::max(run, m->run);
            continue;
        }
        for (const auto& [step, r] : chosenRuns(session, patternsOf(c).steps)) run = std::max(run, r);
    }
    return run ? QString::number(run) : QString();
}

bool sessionComplete(const StudySession& s) { return s.ended && s.problems.isEmpty() && s.damagedLines == 0; }

// The result is filled for every column name and every test id. summaryTable reads these maps with
// at(), which throws on a missing key.
SessionScores scoresOf(const StudySession& session) {
    SessionScores scores;
    for (const SummaryColumn& c : summaryColumns()) scores.values[QString::fromLatin1(c.name)] = summaryValue(session, c);
    for (const TestFamily& t : testFamilies()) scores.runs[QString::fromLatin1(t.id)] = scoredRun(session, t);
    return scores;
}

QString summaryTable(const Study& study, const std::vector<SessionScores>& scores, const Norms& norms) {
    QStringList header{"subject", "session", "date", "time", "source"};
    // The columns are split into two groups. Those before kFirstAddedColumn go straight after the
    // session fields; it and all the columns after it come after the station block, so older
    // column positions stay the same.
    std::vector<const SummaryColumn*> first, added;
    bool adding = false;
    for (const SummaryColumn& c : summaryColumns()) {
        // Once the first added column is reached, adding stays true for the rest of the list.
        adding = adding || QLatin1String(c.name) == QLatin1String(kFirstAddedColumn);
        (adding ? added : first).push_back(&c);
    }
    for (const SummaryColumn* c : first) header << QString::fromLatin1(c->name);
    header << "date_iso" << "time_iso" << "station" << "complete" << "damaged_lines";
    for (const SummaryColumn* c : added) header << QString::fromLatin1(c->name);
    for (const TestFamily& t : testFamilies()) header << QString::fromLatin1(t.id) + QStringLiteral("_run");
    for (const Norm& n : norms) header << n.column();
    QString text = csvRecord(header);
    // scores must have one entry per session in the same order; it is indexed by i without a size
    // check.
    for (size_t i = 0; i < study.sessions.size(); ++i) {
        const StudySession& s = study.sessions[i];
        const std::map<QString, QString>& values = scores[i].values;
        QStringList row{s.subject, s.session, s.date, s.time, s.source};
        for (const SummaryColumn* c : first) row << values.at(QString::fromLatin1(c->name));
        row << isoDate(s.date) << isoTime(s.time) << s.station << (sessionComplete(s) ? "yes" : "no") << QString::number(s.damagedLines);
        for (const SummaryColumn* c : added) row << values.at(QString::fromLatin1(c->name));
        for (const TestFamily& t : testFamilies()) row << scores[i].runs.at(QString::fromLatin1(t.id));
        // Each norm's score must be a summary column name, or at() throws.
        for (const Norm& n : norms) row << zScore(n, values.at(n.score));
        text += csvRecord(row);
    }
    return text;
}
