// The one-back task: when letters come and go, the targets and taps it records to the
// millisecond, how it is judged, and the spot before and after the letters.

#include "workmemfixture.h"

#include "tasks/workmem/workmemtest.h"

namespace {

// Fixture for the one-back task frame; finishedAt holds the virtual time at which the frame handed
// control back, and stays -1 if it never did, so a run that ended at 0 ms can still be told apart.
class WorkMemTask : public WorkMemTest {
protected:
    // Builds the form and starts the session before adding the task, then registers the handler
    // that stamps finishedAt; it does not start the frame, so callers can still set properties
    // such as Duration and Interval before calling start().
    TQWorkMemTest* makeTask(const QString& sequence) {
        form();
        host().StartSession();
        auto* t = add<TQWorkMemTest>(QStringLiteral("WMemTest1"));
        t->setProperty("Sequence", sequence);
        host().GoToFrame(t, Handler(t, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return t;
    }
    qint64 finishedAt = -1;
};

// With Duration 500 and Interval 1000, a letter comes on every 1500 ms (0, 1500, 3000, 4500) and
// goes off 500 ms later; only the fourth D repeats the letter before it, so the one target sits at
// 4500, and the end is 4500 + 500 = 5000.
TEST_F(WorkMemTask, LettersComeEveryDurationPlusIntervalAndTheTaskEndsDurationAfterTheLast) {
    TQWorkMemTest* t = makeTask(QStringLiteral("DBDD"));
    t->setProperty("Duration", 500);
    t->setProperty("Interval", 1000);
    start(t);
    // The first letter is already in the box when start() returns, at virtual time 0.
    EXPECT_EQ(letterShown(), QStringList({"letter D"}));
    EXPECT_EQ(screen().digits[0].bounds, QRect(460, 153, 103, 77));  // LetterPos 45, 20 .. 55, 30
    // The expected list pairs each change of the box, as + or -, with the result line for the
    // target, all stamped in virtual milliseconds.
    EXPECT_EQ(watch(10000, [this] { return letterShown(); }, QStringLiteral(" = "), [this] { return finishedAt >= 0; }),
              QStringList({"500 -letter D", "1500 +letter B", "2000 -letter B", "3000 +letter D", "3500 -letter D",
                           "4500 WMemTest1.TargetOffset1 = 4500", "4500 +letter D", "5000 -letter D"}));
    EXPECT_EQ(finishedAt, 5000);
    // The whole sequence is tallied as a single trial, whatever the number of targets.
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);  // the target got no tap
}

// One judging scenario: the sequence, the press times of the taps, the result lines expected for
// the task and whether it should count as correct.
struct JudgeCase {
    const char* what;
    const char* sequence;
    QList<qint64> taps;  // press times; each tap counts when the finger lifts, 50 ms later
    QStringList results;
    bool passed;
};

// gtest prints a parameter through this overload, so a failing case is named by its description
// instead of a byte dump.
void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.what; }

// Adds gtest's value parameters to the task fixture so that each JudgeCase runs through the same
// test body.
class WorkMemJudging : public WorkMemTask, public ::testing::WithParamInterface<JudgeCase> {};

// Taps must be given in rising order, since tapAt runs the clock forward to each press. For
// "DBDDCGGD" the fourth letter (D at 8400) and the seventh (G at 16800) repeat their predecessors;
// a press at 8950 is lifted at 9000, so ResponseTime1-1 is 9000 - 8400 = 600.
TEST_P(WorkMemJudging, ResultsAndTally) {
    const JudgeCase& c = GetParam();
    start(makeTask(QString::fromLatin1(c.sequence)));
    for (qint64 at : c.taps) tapAt(at);
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    EXPECT_EQ(resultsOf(QStringLiteral("WMemTest1")), c.results);
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, c.passed ? 1 : 0);
}

// With the default timing letter i comes on at (i - 1) * 2800 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkMemJudging,
    ::testing::Values(
        JudgeCase{"one tap for each target passes", "DBDDCGGD", {8950, 17450},
                  {"TargetOffset1=8400", "ResponseOffset1-1=9000", "ResponseTime1-1=600", "TargetOffset2=16800",
                   "ResponseOffset2-1=17500", "ResponseTime2-1=700"},
                  true},
        JudgeCase{"two taps after one target are both kept and fail the task", "DBDDCGGD", {8950, 9950, 17450},
                  {"TargetOffset1=8400", "ResponseOffset1-1=9000", "ResponseTime1-1=600", "ResponseOffset1-2=10000",
                   "ResponseTime1-2=1600", "TargetOffset2=16800", "ResponseOffset2-1=17500", "ResponseTime2-1=700"},
                  false},
        JudgeCase{"no tap after the last target fails when the letters end", "DBDDCGGD", {8950},
                  {"TargetOffset1=8400", "ResponseOffset1-1=9000", "ResponseTime1-1=600", "TargetOffset2=16800"}, false},
        JudgeCase{"taps before the first target go under target 0 and do not count", "DBDDC", {1950, 2650, 9450},
                  {"ResponseOffset0-1=2000", "ResponseTime0-1=2000", "ResponseOffset0-2=2700", "ResponseTime0-2=2700",
                   "TargetOffset1=8400", "ResponseOffset1-1=9500", "ResponseTime1-1=1100"},
                  true},
        JudgeCase{"no repeats: no targets, and the task is passed", "BCBG", {3950},
                  {"ResponseOffset0-1=4000", "ResponseTime0-1=4000"}, true},
        JudgeCase{"taps while the box is blank count", "BBC", {3750}, {"TargetOffset1=2800", "ResponseOffset1-1=3800", "ResponseTime1-1=1000"},
                  true}));

// A narration of 3000 ms plays first, and the spot is shown gray and ignores taps while it does;
// letters and all recorded offsets start from the narration's end. For "BB" the target is at 2800;
// the press at 5900 is lifted at 5950, which is 2950 after the start, giving a response time of
// 150.
TEST_F(WorkMemTask, TheSpotTakesTapsOnlyWhileTheLettersRun) {
    writeSilentWav(dataPath(QStringLiteral("n1.wav")), 3000);
    TQWorkMemTest* t = makeTask(QStringLiteral("BB"));
    t->setProperty("SoundFile", QStringLiteral("n1.wav"));
    start(t);
    EXPECT_TRUE(screen().redSpot.isVisible());
    EXPECT_EQ(screen().redSpot.color(), colors::Gray);
    tapAt(1000);  // during the narration: inert
    EXPECT_TRUE(letterShown().isEmpty());
    // The letters start when the narration ends; times count from there.
    tapAt(3000 + 2800 + 100);
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    // The task ends 200 ms after its last letter came on, here 3000 + 2800 + 200.
    EXPECT_EQ(finishedAt, 3000 + 2800 + 200);
    // This tap comes after the end and must add nothing to the results checked next.
    tapAt(finishedAt + 100);  // after the end: the spot no longer answers
    EXPECT_EQ(resultsOf(QStringLiteral("WMemTest1")),
              QStringList({"TargetOffset1=2800", "ResponseOffset1-1=2950", "ResponseTime1-1=150"}));
    EXPECT_EQ(host().tally().TallyCorrect, 1);
}

// Stop 3000 ms in, while the second letter is up: no results are written, the finishing handler is
// never called and the box stays empty even after another minute.
TEST_F(WorkMemTask, StopEndsTheLetters) {
    TQWorkMemTest* t = makeTask(QStringLiteral("DBDD"));
    start(t);
    advance(3000);
    t->Stop();
    advance(60000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finishedAt, -1);
    EXPECT_TRUE(letterShown().isEmpty());
}

}  // namespace
