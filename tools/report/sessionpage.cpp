#include "sessionpage.h"

#include "tables.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace {

const QRegularExpression kGoToFrame(QStringLiteral("^Go to frame: \"(.*)\"\\.$"));

QString escaped(const QString& s) { return s.toHtmlEscaped(); }

bool isTitle(const QString& step) { return step.endsWith(QLatin1String("title"), Qt::CaseInsensitive); }
bool isScoredStep(const QString& step) {
    static const QRegularExpression scored(QStringLiteral("(test\\d*|version|control)$"), QRegularExpression::CaseInsensitiveOption);
    return scored.match(step).hasMatch();
}

// Draws `chart` into an SVG element of the given size (the chart is consumed).
QString chartSvg(QChart* chart, QSize size) {
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns it from here
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(chart->title());
    {
        QPainter painter(&svg);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QString text = QString::fromUtf8(buffer.data());
    const qsizetype svgStart = text.indexOf(QLatin1String("<svg"));  // drop the XML prologue
    return svgStart >= 0 ? text.mid(svgStart) : text;
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setVisible(false);
    return chart;
}

QString barChart(const QString& title, const QStringList& categories, const QList<qreal>& values, const QString& unit,
                 const QString& categoryTitle = QString()) {
    QChart* chart = newChart(title);
    auto* set = new QBarSet(unit);
    set->append(values);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(categoryTitle);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setTitleText(unit);
    y->setRange(0, std::max<qreal>(1, *std::max_element(values.begin(), values.end()) * 1.15));
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chartSvg(chart, QSize(640, 320));
}

QString tappingPlot(const StudySession& s, const QString& step) {
    const std::vector<qint64> intervals = touchIntervals(s, step);
    if (intervals.empty()) return QString();
    QChart* chart = newChart(QStringLiteral("%1: interval between taps").arg(step));
    auto* series = new QLineSeries;
    for (size_t i = 0; i < intervals.size(); ++i) series->append(qreal(i + 2), qreal(intervals[i]));
    chart->addSeries(series);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("tap"));
    x->setLabelFormat(QStringLiteral("%d"));
    x->setRange(1, qreal(intervals.size() + 1));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("ms since the previous tap"));
    y->setLabelFormat(QStringLiteral("%d"));
    y->setRange(0, qreal(*std::max_element(intervals.begin(), intervals.end())) * 1.15 + 1);
    y->applyNiceNumbers();
    x->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chartSvg(chart, QSize(640, 320));
}

QString reactionTimePlot(const StudySession& s) {
    static const QRegularExpression step(QStringLiteral("^RTtest\\d*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trial(QStringLiteral("^\\d+$"));
    std::vector<qint64> times;
    for (const ResultLine& r : s.results) {
        bool number = false;
        const qint64 v = r.value.toLongLong(&number);
        if (number && step.match(r.step).hasMatch() && trial.match(r.key).hasMatch()) times.push_back(v);
    }
    if (times.empty()) return QString();
    // 50 ms bins from the fastest to the slowest response.
    const qint64 bin = 50, first = (*std::min_element(times.begin(), times.end()) / bin) * bin;
    const qint64 last = (*std::max_element(times.begin(), times.end()) / bin) * bin;
    QStringList categories;
    QList<qreal> counts;
    for (qint64 b = first; b <= last; b += bin) {
        categories << QStringLiteral("%1").arg(b);
        counts << qreal(std::count_if(times.begin(), times.end(), [&](qint64 t) { return t >= b && t < b + bin; }));
    }
    return barChart(QStringLiteral("Choice reaction times (%1 trials)").arg(times.size()), categories, counts,
                    QStringLiteral("trials"), QStringLiteral("reaction time, ms (50 ms bins, by their start)"));
}

QString spanPlot(const StudySession& s) {
    static const QRegularExpression step(QStringLiteral("^(R?VDS|SOVM)(test|prac)\\d*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    QList<qreal> spans;
    for (const ResultLine& r : s.results) {
        if (r.key != QLatin1String("LongestCorrect") || !step.match(r.step).hasMatch()) continue;
        names << r.step;
        spans << r.value.toDouble();
    }
    if (names.isEmpty()) return QString();
    return barChart(QStringLiteral("Longest span recalled, per run"), names, spans, QStringLiteral("items"), QStringLiteral("step"));
}

QString linkingPlot(const StudySession& s) {
    static const QRegularExpression step(QStringLiteral("^SAT\\d*(test|prac)\\d*$"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    QStringList seen;
    for (const ResultLine& r : s.results) {
        if (!step.match(r.step).hasMatch() || seen.contains(r.step)) continue;
        seen << r.step;
        QStringList categories;
        QList<qreal> values;
        for (int k = 1; k <= 4; ++k)
            for (const char* kind : {"Cor", "Err"}) {
                const ResultLine* avg = s.find(QRegularExpression::escape(r.step), QStringLiteral("Attempt%1%2AvgRsp").arg(k).arg(QLatin1String(kind)));
                bool number = false;
                const qreal v = avg ? avg->value.toDouble(&number) : 0;
                categories << QStringLiteral("%1 %2").arg(QLatin1String(kind) == QLatin1String("Cor") ? "link" : "error").arg(k);
                values << (number ? v : 0);
            }
        if (std::any_of(values.begin(), values.end(), [](qreal v) { return v > 0; }))
            out += barChart(QStringLiteral("%1: average time per link or error, by attempt").arg(r.step), categories, values,
                            QStringLiteral("ms"), QStringLiteral("links made at attempt k, errors numbered k after a link"));
    }
    return out;
}

QString section(const QString& title, const QString& body) {
    return body.isEmpty() ? QString() : QStringLiteral("<h2>%1</h2>\n%2\n").arg(escaped(title), body);
}

}  // namespace

QString sessionPageName(const StudySession& session, const QStringList& taken) {
    QString base = (session.subject.isEmpty() ? QStringLiteral("unknown") : session.subject) + QLatin1Char('-') +
                   (session.session.isEmpty() ? QStringLiteral("0") : session.session);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 ._-]"));
    base.replace(unsafe, QStringLiteral("_"));
    QString name = base + QStringLiteral(".html");
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) name = QStringLiteral("%1 (%2).html").arg(base).arg(n);
    return name;
}

std::vector<qint64> touchIntervals(const StudySession& s, const QString& step) {
    std::vector<qint64> intervals;
    bool inStep = false;
    qint64 previous = -1;
    for (const LogLine& line : s.log) {
        const QRegularExpressionMatch frame = kGoToFrame.match(line.text);
        if (frame.hasMatch()) {
            inStep = frame.captured(1) == step;
            previous = -1;
            continue;
        }
        if (!inStep || line.timeOfDayMs < 0 || !line.text.startsWith(QLatin1String("Touch at"))) continue;
        if (previous >= 0) intervals.push_back(line.timeOfDayMs - previous);
        previous = line.timeOfDayMs;
    }
    return intervals;
}

std::vector<TestOutcome> testOutcomes(const StudySession& s) {
    std::vector<TestOutcome> tests;
    bool intervention = false;
    std::map<QString, bool> timedOut;
    for (const ResultLine& r : s.results)
        if (r.key == QLatin1String("Timeout") && r.value == QLatin1String("yes")) timedOut[r.step] = true;
    for (const LogLine& line : s.log) {
        if (line.text == QLatin1String("Operator's interventon.")) {
            intervention = true;
            continue;
        }
        const QRegularExpressionMatch frame = kGoToFrame.match(line.text);
        if (!frame.hasMatch()) {
            if (!tests.empty() && line.text.contains(QLatin1String("AbortTest.wav"), Qt::CaseInsensitive)) tests.back().abandoned = true;
            continue;
        }
        const QString step = frame.captured(1);
        if (isTitle(step)) tests.push_back({step, {}});
        if (tests.empty()) {
            intervention = false;
            continue;
        }
        TestOutcome& t = tests.back();
        if (!t.steps.contains(step)) t.steps << step;
        if (isScoredStep(step)) t.scored = true;
        if (timedOut.count(step)) t.timedOut = true;
        if (intervention) t.restarted = true;
        intervention = false;
    }
    return tests;
}

QString sessionPage(const StudySession& s) {
    QString html;
    const QString who = QStringLiteral("%1, session %2").arg(s.subject.isEmpty() ? QStringLiteral("Unknown subject") : s.subject,
                                                             s.session.isEmpty() ? QStringLiteral("?") : s.session);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title>\n").arg(escaped(who));
    html += QStringLiteral(
        "<style>body{font-family:sans-serif;margin:2em;max-width:60em}table{border-collapse:collapse}"
        "td,th{border:1px solid #bbb;padding:.2em .6em;text-align:left}th{background:#eee}"
        ".bad{color:#a00}.good{color:#070}svg{display:block;margin:1em 0}pre{font-size:85%}</style></head><body>\n");
    html += QStringLiteral("<h1>%1</h1>\n<p>%2 %3 &middot; read from <code>%4</code> &middot; %5 results, %6 log lines</p>\n")
                .arg(escaped(who), escaped(s.date), escaped(s.time), escaped(s.source))
                .arg(s.results.size())
                .arg(s.log.size());

    QString tests;
    for (const TestOutcome& t : testOutcomes(s)) {
        QStringList outcome;
        outcome << (t.scored ? QStringLiteral("<span class=good>scored</span>") : QStringLiteral("<span class=bad>not scored</span>"));
        if (t.abandoned) outcome << QStringLiteral("<span class=bad>abandoned</span>");
        if (t.timedOut) outcome << QStringLiteral("<span class=bad>timed out</span>");
        if (t.restarted) outcome << QStringLiteral("restarted by the operator");
        tests += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                     .arg(escaped(t.title), outcome.join(QStringLiteral(", ")), escaped(t.steps.join(QStringLiteral(" → "))));
    }
    if (!tests.isEmpty()) tests = QStringLiteral("<table><tr><th>test</th><th>outcome</th><th>steps</th></tr>\n%1</table>").arg(tests);
    html += section(QStringLiteral("Tests"), tests);

    QString scores;
    for (const SummaryColumn& c : summaryColumns()) {
        const QString v = summaryValue(s, c);
        if (!v.isEmpty()) scores += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(QString::fromLatin1(c.name), escaped(v));
    }
    if (!scores.isEmpty()) scores = QStringLiteral("<table><tr><th>score</th><th>value</th></tr>\n%1</table>").arg(scores);
    html += section(QStringLiteral("Main scores"), scores);

    QString plots;
    QStringList tappingSteps;
    static const QRegularExpression tapping(QStringLiteral("^TAP\\d*test\\d*$"), QRegularExpression::CaseInsensitiveOption);
    for (const ResultLine& r : s.results)
        if (tapping.match(r.step).hasMatch() && !tappingSteps.contains(r.step)) tappingSteps << r.step;
    for (const QString& step : tappingSteps) plots += tappingPlot(s, step);
    plots += reactionTimePlot(s);
    plots += spanPlot(s);
    plots += linkingPlot(s);
    html += section(QStringLiteral("Plots"), plots);

    QString timing;
    for (const LogLine& line : s.log)
        if (line.text.startsWith(QLatin1String("Timing self-check"), Qt::CaseInsensitive)) timing += escaped(line.text) + QLatin1Char('\n');
    if (!timing.isEmpty()) timing = QStringLiteral("<pre>%1</pre>").arg(timing);
    html += section(QStringLiteral("Timing self-check"), timing);

    QString results;
    for (const ResultLine& r : s.results)
        results += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n").arg(escaped(r.step), escaped(r.key), escaped(r.value));
    html += QStringLiteral("<details><summary>All %1 results</summary><table><tr><th>step</th><th>key</th><th>value</th></tr>\n%2</table></details>\n")
                .arg(s.results.size())
                .arg(results);
    QString log;
    for (const LogLine& line : s.log) log += escaped(line.line) + QLatin1Char('\n');
    html += QStringLiteral("<details><summary>Session log (%1 lines)</summary><pre>%2</pre></details>\n").arg(s.log.size()).arg(log);
    html += QStringLiteral("</body></html>\n");
    return html;
}
