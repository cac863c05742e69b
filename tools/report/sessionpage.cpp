/*
 * Builds self-contained HTML pages: one per session and one index for the whole study.
 * studyFigures runs first. It works out every session's scores on all cores, then bins each test
 * family's main score across the study. sessionPage and studyPage only read those figures. A
 * session page is a run of sections (problems, tests, main scores, plots, place in the study,
 * timing self-check) followed by the full results and log in folds. section drops any section
 * whose body is empty. The links on the study page use the file names from sessionPageName, given
 * in the same order as the sessions.
 */
#include "sessionpage.h"

#include "outcomes.h"
#include "svgchart.h"
#include "tables.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>

namespace {

// Every value read from a session's files, and every page title, goes through this before it
// enters the HTML.
QString escaped(const QString& s) { return s.toHtmlEscaped(); }

const char* const kStyle =
    "<style>body{font-family:sans-serif;margin:2em;max-width:64em;color:#222}table{border-collapse:collapse}"
    "td,th{border:1px solid #bbb;padding:.2em .6em;text-align:left;vertical-align:top}th{background:#eee}"
    ".bad{color:#a00}.good{color:#070}.note{color:#555}svg.chart{display:block;margin:1em 0}pre{font-size:85%}"
    "td.n{text-align:right}</style>";

// The style is written inline, so each page shows correctly when opened on its own, without other
// files. The title is escaped here, so callers pass it unescaped.
QString head(const QString& title) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title>\n%2</head><body>\n")
        .arg(escaped(title), QLatin1String(kStyle));
}

// Gives text like "AB, session 2". An empty subject becomes "Unknown subject" and an empty session
// becomes "?", so the heading is never blank.
QString who(const StudySession& s) {
    return QStringLiteral("%1, session %2").arg(s.subject.isEmpty() ? QStringLiteral("Unknown subject") : s.subject,
                                                s.session.isEmpty() ? QStringLiteral("?") : s.session);
}

// An empty body drops the heading as well, so a page never shows an empty section. The body is
// inserted as-is: callers pass HTML they have already built.
QString section(const QString& title, const QString& body) {
    return body.isEmpty() ? QString() : QStringLiteral("<h2>%1</h2>\n%2\n").arg(escaped(title), body);
}

// Plots each gap between successive counted taps. Taps at 100, 350 and 620 ms give the gaps 250
// and 270. With fewer than two taps there is no gap, so there is no chart. The title names the
// counting run only when that run is not the first.
QString tappingPlot(const StudySession& s, const QString& step) {
    const std::vector<qint64> taps = countedTaps(s, step);
    if (taps.size() < 2) return QString();
    QList<double> intervals;
    for (size_t i = 1; i < taps.size(); ++i) intervals << double(taps[i] - taps[i - 1]);
    const StepRun* run = countingRun(s, step);
    Chart c{QStringLiteral("%1: interval between taps (%2 taps counted%3)")
                .arg(step)
                .arg(taps.size())
                .arg(run && run->run > 1 ? QStringLiteral(", run %1").arg(run->run) : QString()),
            QStringLiteral("tap"), QStringLiteral("ms since the previous tap")};
    return lineChartSvg(c, intervals, 2);
}

// The reaction times the summary takes: the trials of the scored run.
std::vector<qint64> reactionTimes(const StudySession& s) {
    static const QRegularExpression step(QStringLiteral("^RTtest\\d*$"), QRegularExpression::CaseInsensitiveOption);
    // For each RTtest step, picks the highest run not marked "no". An empty (unknown) completeness
    // counts, so a log-less session still picks its last run. Example: run 1 "no" and run 2 "yes"
    // gives 2; run 1 "yes" and run 2 "no" gives 1.
    std::map<QString, int> chosen;
    for (const ResultLine& r : s.results)
        if (step.match(r.step).hasMatch() && r.complete != QLatin1String("no")) chosen[r.step] = std::max(chosen[r.step], r.run);
    static const QRegularExpression trial(QStringLiteral("^\\d+$"));
    std::vector<qint64> times;
    for (const ResultLine& r : s.results) {
        bool number = false;
        const qint64 v = r.value.toLongLong(&number);
        // Takes only whole-number values under all-digit keys, which are the trial lines.
        // chosen.count is checked first, so operator[] never adds an entry for an unchosen step.
        if (number && chosen.count(r.step) && chosen[r.step] == r.run && trial.match(r.key).hasMatch()) times.push_back(v);
    }
    return times;
}

// Builds a histogram in 50 ms bins, each labelled by its start. Times 312, 348 and 401 give first
// 300 and last 400, so the bins are 300, 350 and 400 with counts 2, 0 and 1. Empty bins between
// the ends are kept, so the axis stays even.
QString reactionTimePlot(const StudySession& s) {
    const std::vector<qint64> times = reactionTimes(s);
    if (times.empty()) return QString();
    // 50 ms bins from the fastest to the slowest response.
    const qint64 bin = 50, first = (*std::min_element(times.begin(), times.end()) / bin) * bin;
    const qint64 last = (*std::max_element(times.begin(), times.end()) / bin) * bin;
    QStringList categories;
    QList<double> counts;
    for (qint64 b = first; b <= last; b += bin) {
        categories << QString::number(b);
        counts << double(std::count_if(times.begin(), times.end(), [&](qint64 t) { return t >= b && t < b + bin; }));
    }
    Chart c{QStringLiteral("Choice reaction times (%1 trials)").arg(times.size()),
            QStringLiteral("reaction time, ms (50 ms bins, by their start)"), QStringLiteral("trials"), true};
    return barChartSvg(c, categories, counts);
}

// The first pass finds each matching step's highest run. That way only steps that ran more than
// once get "#run" in their bar names: "VDStest #1" and "VDStest #2", but a plain "SOVMtest". The
// second pass gives one bar per LongestCorrect line, in results order. A value that is not a
// number draws as 0.
QString spanPlot(const StudySession& s) {
    static const QRegularExpression step(QStringLiteral("^(R?VDS|SOVM)(test|prac)\\d*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    QList<double> spans;
    std::map<QString, int> runs;
    for (const ResultLine& r : s.results)
        if (r.key == QLatin1String("LongestCorrect") && step.match(r.step).hasMatch()) runs[r.step] = std::max(runs[r.step], r.run);
    for (const ResultLine& r : s.results) {
        if (r.key != QLatin1String("LongestCorrect") || !step.match(r.step).hasMatch()) continue;
        names << (runs[r.step] > 1 ? QStringLiteral("%1 #%2").arg(r.step).arg(r.run) : r.step);
        spans << r.value.toDouble();
    }
    if (names.isEmpty()) return QString();
    Chart c{QStringLiteral("Longest span recalled, per run"), QStringLiteral("step"), QStringLiteral("items"), true};
    return barChartSvg(c, names, spans);
}

// Draws one chart per distinct SAT step, in the order first met. Each chart has eight bars: link
// and error averages for attempts 1 to 4. The step is regex-escaped because find treats it as an
// anchored pattern. find returns the first matching line in the results, whatever its run. Missing
// or non-number averages draw as 0. A chart whose bars are all 0 is left out.
QString linkingPlot(const StudySession& s) {
    static const QRegularExpression step(QStringLiteral("^SAT\\d*(test|prac)\\d*$"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    QStringList seen;
    for (const ResultLine& r : s.results) {
        if (!step.match(r.step).hasMatch() || seen.contains(r.step)) continue;
        seen << r.step;
        QStringList categories;
        QList<double> values;
        for (int k = 1; k <= 4; ++k)
            for (const char* kind : {"Cor", "Err"}) {
                const ResultLine* avg = s.find(QRegularExpression::escape(r.step), QStringLiteral("Attempt%1%2AvgRsp").arg(k).arg(QLatin1String(kind)));
                bool number = false;
                const double v = avg ? avg->value.toDouble(&number) : 0;
                categories << QStringLiteral("%1 %2").arg(QLatin1String(kind) == QLatin1String("Cor") ? "link" : "error").arg(k);
                values << (number ? v : 0);
            }
        if (std::any_of(values.begin(), values.end(), [](double v) { return v > 0; }))
            out += barChartSvg({QStringLiteral("%1: average time per link or error, by attempt").arg(r.step),
                                QStringLiteral("links made at attempt k, errors numbered k after a link"), QStringLiteral("ms")},
                               categories, values);
    }
    return out;
}

// "scored" or "not scored" always comes first. A restart outranks a start from the menu, so at
// most one of those two is shown. The hold is shown in seconds with one decimal: 12500 ms reads
// "12.5 s". All the text here is fixed, so nothing needs escaping.
QString outcomeText(const TestOutcome& t) {
    QStringList o;
    o << (t.scored ? QStringLiteral("<span class=good>scored</span>") : QStringLiteral("<span class=bad>not scored</span>"));
    if (t.abandoned) o << QStringLiteral("<span class=bad>abandoned after the practice</span>");
    if (t.practiceTimedOut) o << QStringLiteral("<span class=bad>practice timed out</span>");
    if (t.testTimedOut) o << QStringLiteral("<span class=bad>timed out</span>");
    if (t.cutOff) o << QStringLiteral("<span class=bad>a step was cut off</span>");
    if (t.restarted)
        o << QStringLiteral("restarted by the operator");
    else if (t.fromMenu)
        o << QStringLiteral("started from the operator's menu");
    if (t.heldMs > 0) o << QStringLiteral("<span class=bad>held %1 s by the operator's password form</span>").arg(double(t.heldMs) / 1000.0, 0, 'f', 1);
    return o.join(QStringLiteral(", "));
}

}  // namespace

// Any character other than a word character, space, dot, underscore or hyphen becomes "_". Subject
// "AB/12" with session 3 gives "AB_12-3.html". If that name is taken, ignoring case, the next
// tries are "AB_12-3 (2).html", then "(3)", and so on. The caller must add each returned name to
// `taken` before asking for the next.
QString sessionPageName(const StudySession& session, const QStringList& taken) {
    QString base = (session.subject.isEmpty() ? QStringLiteral("unknown") : session.subject) + QLatin1Char('-') +
                   (session.session.isEmpty() ? QStringLiteral("0") : session.session);
    static const QRegularExpression unsafe(QStringLiteral("[^\\w ._-]"), QRegularExpression::UseUnicodePropertiesOption);
    base.replace(unsafe, QStringLiteral("_"));
    QString name = base + QStringLiteral(".html");
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) name = QStringLiteral("%1 (%2).html").arg(base).arg(n);
    return name;
}

// Threads pull session indices from an atomic counter, and each writes only its own slot of
// f.scores. That vector is sized beforehand, so it never reallocates while workers write. The
// calling thread works too, so the total is max(1, hardware_concurrency()) threads. Every
// session's values must hold each family's main score, or at() throws.
StudyFigures studyFigures(const Study& study, const Norms& norms) {
    StudyFigures f;
    f.norms = norms;
    f.scores.resize(study.sessions.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < study.sessions.size(); i = next++) f.scores[i] = scoresOf(study.sessions[i]);
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    for (const TestFamily& t : testFamilies()) {
        const QString score = QString::fromLatin1(t.mainScore);
        std::vector<QString> all;
        for (const SessionScores& s : f.scores) all.push_back(s.values.at(score));
        f.tests.push_back(distributionOf(QLatin1String(t.title), score, all));
    }
    return f;
}

// Uses the same arithmetic as the counting in distributionOf, clamped to the first and last bins,
// so out-of-range values land on an end bin. With start 10 and width 5, the value 23 gives
// floor(13/5) = 2. Returns -1 for a non-number or when there are no bins.
int Distribution::binOf(const QString& value) const {
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok || bins.isEmpty()) return -1;
    return std::min(int(bins.size()) - 1, std::max(0, int(std::floor((x - start) / width))));
}

// Values that are not numbers are skipped and do not affect `whole`. tickStep sizes the bins over
// the range, aiming at about 12. A zero range is widened to 1 for whole numbers (1e-9 otherwise),
// so the width always comes from a positive span. If the width comes out as 2 for values 3 to 18,
// start is 2 and there are 9 bins.
Distribution distributionOf(const QString& title, const QString& score, const std::vector<QString>& values) {
    Distribution d;
    d.title = title;
    d.score = score;
    std::vector<double> numbers;
    for (const QString& v : values) {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok) continue;
        numbers.push_back(x);
        d.whole = d.whole && x == std::floor(x);
    }
    d.sessions = int(numbers.size());
    if (numbers.empty()) return d;
    const double lo = *std::min_element(numbers.begin(), numbers.end()), hi = *std::max_element(numbers.begin(), numbers.end());
    d.width = tickStep(std::max(hi - lo, d.whole ? 1.0 : 1e-9), 12, d.whole);
    d.start = std::floor(lo / d.width) * d.width;
    const int bins = std::max(1, int(std::floor((hi - d.start) / d.width)) + 1);
    for (int b = 0; b < bins; ++b) {
        d.bins << QString::number(d.start + b * d.width, 'g', 6);
        d.counts << 0;
    }
    // The clamp keeps the largest value in the last bin if its division rounds past it.
    for (const double x : numbers) d.counts[std::min(bins - 1, int(std::floor((x - d.start) / d.width)))] += 1;
    return d;
}

// The axis shows the plain score name for unit bins, and states the bin width otherwise.
QString distributionPlot(const Distribution& d, int marked) {
    if (d.sessions == 0) return QString();
    Chart c{QStringLiteral("%1: %2 (%3 sessions)").arg(d.title, d.score).arg(d.sessions),
            d.width == 1 ? d.score : QStringLiteral("%1 (bins of %2, by their start)").arg(d.score, QString::number(d.width, 'g', 6)),
            QStringLiteral("sessions"), true};
    return barChartSvg(c, d.bins, d.counts, marked);
}

// figures.scores[index] must belong to this session. Its values must hold every summary column and
// its runs every family id, since both are read with at().
QString sessionPage(const Study& study, size_t index, const StudyFigures& figures) {
    const StudySession& s = study.sessions[index];
    const std::map<QString, QString>& scores = figures.scores[index].values;
    QString html = head(who(s));
    html += QStringLiteral("<p><a href=\"index.html\">Study</a></p>\n<h1>%1</h1>\n").arg(escaped(who(s)));
    html += QStringLiteral("<p>%1 %2 &middot; station <b>%3</b> &middot; read from <code>%4</code>%5 &middot; %6 results, %7 log lines</p>\n")
                .arg(escaped(s.date), escaped(s.time), escaped(s.station), escaped(s.source),
                     s.copies.isEmpty() ? QString() : QStringLiteral(" (also in %1 more)").arg(s.copies.size()))
                .arg(s.results.size())
                .arg(s.log.size());
    // Gathers the session's problems into one red list at the top: never ended, damaged lines left
    // out, problems met while reading, and no subject named.
    QString problems;
    if (!s.ended) problems += QStringLiteral("<li>The session never ended: it is reported as far as its files go.</li>\n");
    if (s.damagedLines) problems += QStringLiteral("<li>%1 damaged lines (bytes no session writes) were left out.</li>\n").arg(s.damagedLines);
    for (const QString& p : s.problems) problems += QStringLiteral("<li>%1</li>\n").arg(escaped(p));
    if (s.subject.isEmpty()) problems += QStringLiteral("<li>No file names the subject.</li>\n");
    if (!problems.isEmpty()) html += QStringLiteral("<ul class=bad>\n%1</ul>\n").arg(problems);

    QString tests;
    for (const TestOutcome& t : testOutcomes(s))
        tests += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=note>%3</td></tr>\n")
                     .arg(escaped(t.title), outcomeText(t), escaped(t.steps.join(QStringLiteral(" → "))));
    if (!tests.isEmpty()) tests = QStringLiteral("<table><tr><th>test</th><th>outcome</th><th>steps</th></tr>\n%1</table>").arg(tests);
    html += section(QStringLiteral("Tests"), tests);

    QString table;
    // Columns with an empty value are left out. When norms are given, each norm for this score
    // adds a z-score with its group, so one score can show several.
    for (const SummaryColumn& c : summaryColumns()) {
        const QString name = QString::fromLatin1(c.name);
        const QString v = scores.at(name);
        if (v.isEmpty()) continue;
        QStringList z;
        for (const Norm& n : figures.norms)
            if (n.score == name) z << QStringLiteral("z %1 (%2)").arg(zScore(n, v), escaped(n.group));
        table += QStringLiteral("<tr><td>%1</td><td class=n>%2</td>%3</tr>\n")
                     .arg(name, escaped(v), figures.norms.empty() ? QString() : QStringLiteral("<td>%1</td>").arg(z.join(QStringLiteral(", "))));
    }
    if (!table.isEmpty()) {
        // The note names only tests whose scores came from a run other than the first.
        QStringList runs;
        for (const TestFamily& t : testFamilies())
            if (const QString run = figures.scores[index].runs.at(QString::fromLatin1(t.id)); !run.isEmpty() && run != QLatin1String("1"))
                runs << QStringLiteral("%1 from run %2").arg(QLatin1String(t.title), run);
        table = QStringLiteral("<table><tr><th>score</th><th>value</th>%1</tr>\n%2</table>\n")
                    .arg(figures.norms.empty() ? QString() : QStringLiteral("<th>against the norms</th>"), table);
        table += QStringLiteral("<p class=note>Scores come from each test's last run that ran to its end%1.</p>")
                     .arg(runs.isEmpty() ? QString() : QStringLiteral(": ") + escaped(runs.join(QStringLiteral("; "))));
    }
    html += section(QStringLiteral("Main scores"), table);

    QString plots;
    QStringList tappingSteps;
    // Collects tapping steps in first-seen order, so each gets exactly one plot even though it has
    // many results lines.
    static const QRegularExpression tapping(QStringLiteral("^TAP\\d*test\\d*$"), QRegularExpression::CaseInsensitiveOption);
    for (const ResultLine& r : s.results)
        if (tapping.match(r.step).hasMatch() && !tappingSteps.contains(r.step)) tappingSteps << r.step;
    for (const QString& step : tappingSteps) plots += tappingPlot(s, step);
    plots += reactionTimePlot(s);
    plots += spanPlot(s);
    plots += linkingPlot(s);
    html += section(QStringLiteral("Plots"), plots);

    QString place;
    // Shown only with more than one session, because otherwise the distribution holds only this
    // session.
    if (study.sessions.size() > 1)
        for (const Distribution& d : figures.tests) {
            const QString mine = scores.at(d.score);
            if (!mine.isEmpty()) place += distributionPlot(d, d.binOf(mine));
        }
    if (!place.isEmpty()) place = QStringLiteral("<p class=note>This session's bar is drawn in orange.</p>\n") + place;
    html += section(QStringLiteral("Place in the study"), place);

    QString timing;
    // Matches on the text after the timestamp, ignoring case, and keeps log order.
    for (const LogLine& line : s.log)
        if (line.text.startsWith(QLatin1String("Timing self-check"), Qt::CaseInsensitive)) timing += escaped(line.text) + QLatin1Char('\n');
    if (!timing.isEmpty()) timing = QStringLiteral("<pre>%1</pre>").arg(timing);
    html += section(QStringLiteral("Timing self-check"), timing);

    QString results;
    for (const ResultLine& r : s.results)
        results += QStringLiteral("<tr><td class=n>%1</td><td>%2</td><td class=n>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                       .arg(r.seq)
                       .arg(escaped(r.step))
                       .arg(r.run)
                       .arg(escaped(r.complete), escaped(r.key), escaped(r.value));
    html += QStringLiteral("<details><summary>All %1 results</summary><table><tr><th>seq</th><th>step</th><th>run</th><th>complete</th>"
                           "<th>key</th><th>value</th></tr>\n%2</table></details>\n")
                .arg(s.results.size())
                .arg(results);
    QString log;
    // Shows each full original line with its timestamp, unlike `text`, which the parsing above
    // uses.
    for (const LogLine& line : s.log) log += escaped(line.line) + QLatin1Char('\n');
    html += QStringLiteral("<details><summary>Session log (%1 lines)</summary><pre>%2</pre></details>\n").arg(s.log.size()).arg(log);
    html += QStringLiteral("</body></html>\n");
    return html;
}

// `pages` must list the page names in the order of study.sessions, since row i links to pages[i].
// Names are percent-encoded because they can hold spaces and "(2)".
QString studyPage(const Study& study, const StudyFigures& figures, const QStringList& pages) {
    QString html = head(QStringLiteral("Study report"));
    int complete = 0;
    for (const StudySession& s : study.sessions) complete += sessionComplete(s) ? 1 : 0;
    html += QStringLiteral("<h1>Study report</h1>\n<p>%1 sessions, %2 complete; %3 files could not be read whole.</p>\n")
                .arg(study.sessions.size())
                .arg(complete)
                .arg(study.skipped.size());
    html += QStringLiteral("<p><a href=\"summary.csv\">summary.csv</a> (a row per session) &middot; "
                           "<a href=\"results.csv\">results.csv</a> (a row per results line)</p>\n");
    QString rows;
    for (size_t i = 0; i < study.sessions.size(); ++i) {
        const StudySession& s = study.sessions[i];
        int scored = 0, tests = 0;
        for (const TestOutcome& t : testOutcomes(s)) {
            ++tests;
            scored += t.scored ? 1 : 0;
        }
        // When a session is not complete, the first cause that applies is shown: never ended, then
        // damaged lines, then "files incomplete" for any other reason sessionComplete rejects it.
        QString state = sessionComplete(s) ? QStringLiteral("<span class=good>complete</span>")
                                           : QStringLiteral("<span class=bad>%1</span>")
                                                 .arg(!s.ended ? QStringLiteral("never ended")
                                                      : s.damagedLines ? QStringLiteral("%1 damaged lines").arg(s.damagedLines)
                                                                       : QStringLiteral("files incomplete"));
        rows += QStringLiteral("<tr><td><a href=\"%1\">%2</a></td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td class=n>%7 of %8</td>"
                               "<td class=n>%9</td></tr>\n")
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(pages[qsizetype(i)])),
                         escaped(s.subject.isEmpty() ? QStringLiteral("(unknown)") : s.subject), escaped(s.session),
                         escaped(isoDate(s.date).isEmpty() ? s.date : isoDate(s.date)) + QLatin1Char(' ') + escaped(s.time),
                         escaped(s.station), state)
                    .arg(scored)
                    .arg(tests)
                    .arg(s.results.size());
    }
    html += QStringLiteral("<h2>Sessions</h2>\n<table><tr><th>subject</th><th>session</th><th>date</th><th>station</th>"
                           "<th>state</th><th>tests scored</th><th>results</th></tr>\n%1</table>\n")
                .arg(rows);
    QString plots;
    // These study-wide plots pass -1, so no bar is marked.
    for (const Distribution& d : figures.tests) plots += distributionPlot(d, -1);
    html += section(QStringLiteral("Main scores across the study"), plots);
    if (!study.skipped.empty()) {
        QString list;
        for (const StudyProblem& p : study.skipped)
            list += QStringLiteral("<li><code>%1</code>: %2</li>\n").arg(escaped(p.file), escaped(p.reason));
        html += section(QStringLiteral("Files not read whole"), QStringLiteral("<ul>\n%1</ul>").arg(list));
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}
