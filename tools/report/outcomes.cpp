/*
 * Reads a session's step runs and log lines for what its results lines do not hold. testOutcomes
 * walks the runs in order, opens a new outcome at each title step and charges every later run to
 * it until the next title. countingRun picks the run of a step that counts, and countedTaps and
 * mazeOutcome read only the log lines from that run's firstLog up to its endLog. Steps are told
 * apart by their names alone: ending in "title", ending in "test" with optional digits, or
 * containing "prac".
 */
#include "outcomes.h"

#include "runs.h"

#include <QRect>
#include <QRegularExpression>

#include <map>

namespace {

bool isTitle(const QString& step) { return step.endsWith(QLatin1String("title"), Qt::CaseInsensitive); }
// Case-insensitive, and the digits must end the name: "ExeTest2" matches, "Testing" does not.
bool isScoredStep(const QString& step) {
    static const QRegularExpression scored(QStringLiteral("test\\d*$"), QRegularExpression::CaseInsensitiveOption);
    return scored.match(step).hasMatch();
}
bool isPractice(const QString& step) { return step.contains(QLatin1String("prac"), Qt::CaseInsensitive); }

}  // namespace

QString testTitle(const QString& titleStep) {
    // The captions of the battery's title screens.
    static const std::map<QString, QString> titles{
        {"VDStitle", "Number Memory Test"},        {"RVDStitle", "Reverse Number Memory Test"},
        {"SOVMtitle", "Span of Visual Memory Test"}, {"TAPtitle", "Tapping Test"},
        {"RTtitle", "Choice Reaction Time Test"},   {"TEtitle", "Timing"},
        {"SATtitle", "Switching of Attention Test"}, {"VITtitle", "Word Interference Test"},
        {"MALtitle", "Number Recognition Test"},    {"REC1title", "Vocabulary Recall Test"},
        {"REC2title", "Vocabulary Recall Test (delayed)"}, {"FAStitle", "Word Generation Test"},
        {"SpotTheWordTitle", "Spot The Real Word Test"}, {"ExeTitle", "Executive Function Test"},
        {"WMemTitle", "Working Memory Task"},       {"QuestionnaireTitle", "Questionnaire"},
    };
    // Exact, case-sensitive lookup; an unknown title step is returned as it stands.
    const auto it = titles.find(titleStep);
    return it == titles.end() ? titleStep : it->second;
}

// For example, runs 1 complete and 2 cut off give run 1; when every run was cut off, the last one
// counts.
const StepRun* countingRun(const StudySession& s, const QString& step) {
    const StepRun* last = nullptr;
    const StepRun* lastComplete = nullptr;
    for (const StepRun& r : s.runs) {
        if (r.step != step) continue;
        last = &r;
        if (r.complete) lastComplete = &r;
    }
    return lastComplete ? lastComplete : last;
}

std::vector<TestOutcome> testOutcomes(const StudySession& s) {
    std::vector<TestOutcome> tests;
    std::map<QString, int> titlesSeen;
    // Collected first because a Timeout result names only its step, so every run of that step
    // passes the flag on to its test.
    std::map<QString, bool> timedOut;  // step -> its Timeout result said yes
    for (const ResultLine& r : s.results)
        if (r.key == QLatin1String("Timeout") && r.value == QLatin1String("yes")) timedOut[r.step] = true;
    for (const StepRun& run : s.runs) {
        if (isTitle(run.step)) {
            TestOutcome t;
            t.titleStep = run.step;
            t.title = testTitle(run.step);
            t.fromMenu = run.fromMenu;
            // Only a menu start of a title already seen counts as a restart; reaching the same
            // title again in sequence makes a new row that is not flagged.
            t.restarted = run.fromMenu && titlesSeen[run.step] > 0;
            ++titlesSeen[run.step];
            tests.push_back(t);
        }
        // Runs before the first title screen belong to no test and are skipped.
        if (tests.empty()) continue;
        TestOutcome& t = tests.back();
        if (!t.steps.contains(run.step)) t.steps << run.step;
        if (isScoredStep(run.step) && run.complete) t.scored = true;
        // A title run left incomplete does not mark its test cut off.
        if (!run.complete && !isTitle(run.step)) t.cutOff = true;
        t.heldMs += run.heldMs;
        if (timedOut.count(run.step)) (isPractice(run.step) ? t.practiceTimedOut : t.testTimedOut) = true;
        // The test-aborted message: after a practice failed too often the test is given up;
        // in a scored step (the maze) its time ran out.
        for (int i = run.firstLog; i < run.endLog; ++i)
            if (s.log[size_t(i)].text.contains(QLatin1String("AbortTest.wav"), Qt::CaseInsensitive))
                (isScoredStep(run.step) ? t.testTimedOut : t.abandoned) = true;
    }
    return tests;
}

// Returns nothing when the step never ran.
std::vector<qint64> countedTaps(const StudySession& s, const QString& step) {
    std::vector<qint64> taps;
    const StepRun* run = countingRun(s, step);
    if (!run) return taps;
    static const QRegularExpression spot(QStringLiteral("^SetTappingSpot at (-?\\d+), (-?\\d+) of size (\\d+) by (\\d+)\\.$"));
    static const QRegularExpression touch(QStringLiteral("^Touch at \\((-?\\d+), (-?\\d+)\\)\\.$"));
    const QString results = step + QLatin1Char('.');
    QRect area;  // empty until the spot takes taps
    for (int i = run->firstLog; i < run->endLog; ++i) {
        const LogLine& line = s.log[size_t(i)];
        // Stops at the first line that starts with the step's name and a dot, the first line of
        // its results.
        if (line.text.startsWith(results)) break;  // the results are written once taps stop counting
        if (const QRegularExpressionMatch m = spot.match(line.text); m.hasMatch()) {
            area = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
            continue;
        }
        // Touches before a spot is set, and lines with no time of day, are not counted; a later
        // SetTappingSpot replaces the area.
        if (area.isEmpty() || line.timeOfDayMs < 0) continue;
        // A spot at 100, 200 of size 50 by 40 counts touches with x 100 to 149 and y 200 to 239,
        // edges included.
        if (const QRegularExpressionMatch m = touch.match(line.text); m.hasMatch() && area.contains(m.captured(1).toInt(), m.captured(2).toInt()))
            taps.push_back(line.timeOfDayMs);
    }
    return taps;
}

std::optional<MazeOutcome> mazeOutcome(const StudySession& s) {
    static const QRegularExpression scored(QStringLiteral("^ExeTest\\d*$"), QRegularExpression::CaseInsensitiveOption);
    const StepRun* run = nullptr;
    for (const StepRun& r : s.runs)
        if (scored.match(r.step).hasMatch() && (!run || r.complete || !run->complete)) run = &r;
    if (!run) return std::nullopt;
    MazeOutcome m;
    m.step = run->step;
    m.run = run->run;
    // When this first line has no time (negative), timeMs stays -1 below.
    const qint64 start = s.log[size_t(run->firstLog)].timeOfDayMs;
    qint64 lastMove = -1;
    bool timedOut = false;
    for (int i = run->firstLog; i < run->endLog; ++i) {
        const QString& text = s.log[size_t(i)].text;
        if (text == QLatin1String("PlayFile: \"Wrong.wav\".")) {
            ++m.errors;
        } else if (text == QLatin1String("PlayFile: \"Correct.wav\".")) {
            ++m.moves;
            lastMove = s.log[size_t(i)].timeOfDayMs;
        } else if (text.contains(QLatin1String("AbortTest.wav"), Qt::CaseInsensitive)) {
            timedOut = true;  // the time ran out: the test-aborted message
        }
    }
    // Completed needs the run to end, no test-aborted message and at least one accepted move; the
    // time counts from the run's first line to its last accepted move.
    m.completed = run->complete && !timedOut && m.moves > 0;
    if (m.completed && start >= 0 && lastMove >= start) m.timeMs = lastMove - start;
    return m;
}
