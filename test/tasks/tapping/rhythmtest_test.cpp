// The rhythm test: taps counted from the circle's appearance, the time-out from the end of
// the instruction, the pause statistics, and a run that ends only once.

#include "tappingtest.h"

#include "tasks/tapping/tappconsistency.h"

namespace {

class RhythmTest : public TappingTest {
protected:
    TQTappConsistency* makeTest(int quota, int timeout, bool resetOnTap = false, int instructionMs = 3000) {
        form();
        auto* t = add<TQTappConsistency>(QStringLiteral("TAP2test"));
        t->setProperty("TappingQuota", quota);
        t->setProperty("Timeout", timeout);
        t->setProperty("ResetTimeoutOnClick", resetOnTap);
        if (instructionMs > 0) {
            writeSilentWav(dataPath(QStringLiteral("rhythm.wav")), instructionMs);
            t->setProperty("SoundFile", QStringLiteral("rhythm.wav"));
        }
        return t;
    }
};

TEST_F(RhythmTest, QuotaReachedWritesAverageAndSpreadOfThePauses) {
    run(makeTest(4, 15000));
    // Taps during the instruction count. Pauses 1000, 1200, 800: mean 1000, SD 200.
    for (qint64 t : {500, 1500, 2700, 3500}) tapAt(t);
    EXPECT_EQ(finishedAt, std::vector<qint64>{3550});  // with the fourth tap's click, on release
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=1000", "StdevOfPause=200", "Timeout=no"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 1);
    EXPECT_FALSE(spotTakesTaps());
}

TEST_F(RhythmTest, QuotaReachedDuringTheInstructionFinishesOnce) {
    run(makeTest(3, 2000, false, 5000));
    for (qint64 t : {100, 1100, 2100}) tapAt(t);
    // The instruction ends at 5000; its end must not start a time-out that writes again.
    runUntil(20000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{2150});
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=1000", "StdevOfPause=0", "Timeout=no"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
}

TEST_F(RhythmTest, TimeOutRunsFromTheEndOfTheInstruction) {
    run(makeTest(10, 5000));
    tapAt(1000);
    tapAt(2000);
    runUntil(7999);  // instruction 3000 + 5000
    EXPECT_TRUE(finishedAt.empty());
    runUntil(8000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{8000});
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=1000", "StdevOfPause=N/A", "Timeout=yes"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
    tapAt(9000);  // after the end: no handler, nothing counted
    EXPECT_EQ(results().size(), 3);
}

TEST_F(RhythmTest, EachTapRestartsTheTimeOutWhenAskedEvenDuringTheInstruction) {
    run(makeTest(10, 6000, true, 3000));
    tapAt(1000);  // starts the 6 s wait before the instruction has ended
    runUntil(3000);
    EXPECT_TRUE(finishedAt.empty());
    // ... which the instruction's end replaces: 3000 + 6000.
    tapAt(8000);  // and each tap restarts it, from its click (released at 8050): 14050
    runUntil(14049);
    EXPECT_TRUE(finishedAt.empty());
    runUntil(14050);
    EXPECT_EQ(finishedAt, std::vector<qint64>{14050});
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=7000", "StdevOfPause=N/A", "Timeout=yes"}));
}

TEST_F(RhythmTest, NoTapsTimesOutWithNA) {
    run(makeTest(10, 4000, false, 0));  // no instruction: the wait starts at once
    runUntil(4000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{4000});
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=N/A", "StdevOfPause=N/A", "Timeout=yes"}));
}

TEST_F(RhythmTest, AQuotaOfOneEndsOnTheFirstTap) {
    run(makeTest(1, 4000, false, 0));
    tapAt(700);
    EXPECT_EQ(finishedAt, std::vector<qint64>{750});
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=N/A", "StdevOfPause=N/A", "Timeout=no"}));
}

TEST_F(RhythmTest, EqualPausesGiveASpreadOfZeroNotARoundingBelowIt) {
    // Three pauses of 1000.003 ms each: in floating point the mean of the squares comes out
    // a hair below the square of the mean.
    run(makeTest(4, 15000, false, 0));
    for (qint64 us : {0LL, 1000003LL, 2000006LL, 3000009LL}) tapAtUs(us + 100000);
    EXPECT_EQ(resultsOf(QStringLiteral("TAP2test")), QStringList({"AveragePause=1000", "StdevOfPause=0", "Timeout=no"}));
}

TEST_F(RhythmTest, ShownInItsOwnPlaceAndColour) {
    TQTappConsistency* t = makeTest(10, -1, false, 0);
    t->tappingSpotPos()->setRect({35, 45, 65, 95});
    t->setProperty("TappingSpotColor", QVariant::fromValue(colors::Gray));
    run(t);
    EXPECT_EQ(screen().redSpot.bounds(), QRect(358, 345, 307, 384));
    EXPECT_EQ(screen().redSpot.color(), colors::Gray);
    runUntil(600000);  // no time-out: it waits for the subject
    EXPECT_TRUE(finishedAt.empty());
}

}  // namespace
