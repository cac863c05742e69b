// The speed tests: tap counts and pauses for the whole period and each half, when the period
// starts and ends, and the traffic-light start.

#include "tappingtest.h"

#include "tasks/tapping/tapping.h"
#include "tasks/tapping/tapping2.h"

namespace {

// Each step built here is one TQTapping2 named TAP1test1 in a fresh form; the traffic-light tests
// build their own TQTapping instead.
class SpeedTest : public TappingTest {
protected:
    // `duration` is the tapping period in ms; with `withInstruction` a 2000 ms silent narration
    // becomes the SoundFile, so the period starts 2000 ms later and its half time and end move
    // with it.
    TQTapping2* makeTest(int duration, bool withInstruction) {
        form();
        auto* t = add<TQTapping2>(QStringLiteral("TAP1test1"));
        t->setProperty("Duration", duration);
        t->setProperty("ClockText", QStringLiteral("10 seconds"));
        if (withInstruction) {
            writeSilentWav(dataPath(QStringLiteral("instr.wav")), 2000);
            t->setProperty("SoundFile", QStringLiteral("instr.wav"));
        }
        return t;
    }
};

TEST_F(SpeedTest, CountsAndPausesForTheWholePeriodAndEachHalf) {
    run(makeTest(10000, true));
    // The instruction lasts 2 s; the circle takes no taps until it has ended.
    EXPECT_FALSE(spotTakesTaps());
    EXPECT_EQ(screen().clock.max(), 10);
    // This tap comes before the circle takes taps, so no count includes it: seven taps follow and
    // ClickCount is 7.
    tapAt(1500);
    runUntil(2000);
    EXPECT_TRUE(spotTakesTaps());
    // Half time is 7000. The first tap only starts the timing; 3900 follows 3700 closely
    // enough to be a double click; the pause ending exactly at 7000 is the second half's.
    for (qint64 t : {2500, 3700, 3900, 5900, 7000, 9000, 11900}) tapAt(t);
    runUntil(11999);
    EXPECT_TRUE(finishedAt.empty());
    runUntil(12000);  // the clock has counted its 10 seconds
    EXPECT_EQ(finishedAt, std::vector<qint64>{12000});
    EXPECT_FALSE(spotTakesTaps());
    // In the results below, ClickCount1 counts 2500, 3700, 3900 and 5900, and the tap at 7000
    // opens the second half. Statistics are cut to whole ms and the spread divides by one less
    // than the number of pauses. For the first half, 3400 / 3 = 1133.3 is written 1133; the
    // squared deviations sum to about 1626667, and 1626667 / 2 = 813333, whose root 901.8 is
    // written 901. For the whole period, 9400 / 6 = 1566.7 is written 1566.
    EXPECT_EQ(screen().clock.position(), 10);
    // Pauses 1200, 200, 2000 | 1100, 2000, 2900.
    EXPECT_EQ(resultsOf(QStringLiteral("TAP1test1")),
              QStringList({"ClickCount=7", "AveragePause=1566", "StdevPause=935", "MinimalPause=200", "MaximalPause=2900",
                           "ClickCount1=4", "AveragePause1=1133", "StdevPause1=901", "MinimalPause1=200", "MaximalPause1=2000",
                           "ClickCount2=3", "AveragePause2=2000", "StdevPause2=900", "MinimalPause2=1100", "MaximalPause2=2900"}));
    // The circle's placement in pixels is logged when it is set.
    EXPECT_TRUE(log().contains(QStringLiteral("SetTappingSpot at 409, 268 of size 205 by 231.")));
}

TEST_F(SpeedTest, PausesAreTimedFromEachTouchNotFromItsRelease) {
    run(makeTest(10000, false));
    // A slow tap (finger held 400 ms, a click on release) and then a quick one (a double
    // click reported on its press): both timed from their presses.
    clock().runUntil(t0 + 1000);
    const QPoint p = screen().redSpot.bounds().center();
    // Pressed at 1000 and released by hand at 1400, instead of tapAt, which lifts the finger after
    // only 50 ms.
    host().pointerDown(p);
    clock().advance(400);
    host().pointerUp(p);
    clock().runUntil(t0 + 1450);
    // Pressed at 1450, so the pause is 1450 − 1000 = 450 from press to press; timed from the
    // release at 1400 it would be 50.
    touch(p);
    // Running past the 10000 ms period makes the step write its results; only the count and the
    // average are checked.
    runUntil(20000);
    EXPECT_EQ(resultsOf(QStringLiteral("TAP1test1")).mid(0, 2), QStringList({"ClickCount=2", "AveragePause=450"}));
}

// One parameter case: `what` names it in test output through PrintTo, `taps` are ms after the
// start, and `results` is the full expected list.
struct FewTaps {
    const char* what;
    std::vector<qint64> taps;
    QStringList results;
};
void PrintTo(const FewTaps& c, std::ostream* os) { *os << c.what; }

class FewTapsTest : public SpeedTest, public ::testing::WithParamInterface<FewTaps> {};

// A pause needs two taps, so no taps or one tap leave every statistic N/A. A single pause of 1250
// is its own average, minimum and maximum, and the spread stays N/A because it needs at least two
// pauses.
TEST_P(FewTapsTest, StatisticsWithoutEnoughPausesAreNA) {
    // A 6000 ms period, so its half time is 3000.
    run(makeTest(6000, false));  // no instruction: the period starts at once
    for (qint64 t : GetParam().taps) tapAt(t);
    runUntil(6000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{6000});
    EXPECT_EQ(resultsOf(QStringLiteral("TAP1test1")), GetParam().results);
}

// These are the four statistics when there is no pause. Each case copies the list before
// replaceInStrings, which changes it in place, to make the Pause1= and Pause2= forms.
const QStringList kAllNA{"AveragePause=N/A", "StdevPause=N/A", "MinimalPause=N/A", "MaximalPause=N/A"};

INSTANTIATE_TEST_SUITE_P(
    Cases, FewTapsTest,
    ::testing::Values(FewTaps{"no taps", {}, QStringList{"ClickCount=0"} + kAllNA + QStringList{"ClickCount1=0"} +
                                             QStringList(kAllNA).replaceInStrings("Pause=", "Pause1=") + QStringList{"ClickCount2=0"} +
                                             QStringList(kAllNA).replaceInStrings("Pause=", "Pause2=")},
                      FewTaps{"one tap", {1000}, QStringList{"ClickCount=1"} + kAllNA + QStringList{"ClickCount1=1"} +
                                                 QStringList(kAllNA).replaceInStrings("Pause=", "Pause1=") + QStringList{"ClickCount2=0"} +
                                                 QStringList(kAllNA).replaceInStrings("Pause=", "Pause2=")},
                      FewTaps{"two taps in the second half", {3000, 4250},
                              {"ClickCount=2", "AveragePause=1250", "StdevPause=N/A", "MinimalPause=1250", "MaximalPause=1250",
                               "ClickCount1=1", "AveragePause1=N/A", "StdevPause1=N/A", "MinimalPause1=N/A", "MaximalPause1=N/A",
                               "ClickCount2=1", "AveragePause2=1250", "StdevPause2=N/A", "MinimalPause2=1250", "MaximalPause2=1250"}}));

// TQTapping shows red at the start, amber at 1000 and green at 2000. The 5000 ms period runs from
// green, so it ends at 7000, and only the taps from 2100 on are counted.
TEST_F(SpeedTest, TrafficLightStartsTheTappingAtGreen) {
    form();
    auto* t = add<TQTapping>(QStringLiteral("TAPold"));
    t->setProperty("Duration", 5000);
    run(t);
    using L = TTrafficLights;
    EXPECT_EQ(screen().trafficLights.light(), L::tlRed);
    EXPECT_TRUE(screen().trafficLights.isVisible());
    EXPECT_EQ(screen().trafficLights.bounds(), QRect(768, 76, 204, 308));  // 75,10 .. 95,50
    tapAt(500);  // before green: not counted
    runUntil(1000);
    EXPECT_EQ(screen().trafficLights.light(), L::tlAmber);
    runUntil(2000);
    EXPECT_EQ(screen().trafficLights.light(), L::tlGreen);
    for (qint64 ms : {2100, 3000, 6900}) tapAt(ms);
    runUntil(6999);
    EXPECT_TRUE(finishedAt.empty());
    runUntil(7000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{7000});
    EXPECT_EQ(screen().trafficLights.light(), L::tlNone);
    // This step writes only a count, with no pause statistics.
    EXPECT_EQ(resultsOf(QStringLiteral("TAPold")), QStringList({"ClickCount=3"}));
    EXPECT_EQ(host().tally().TallyCorrect, 1);
}

// With a 1000 ms period counted from green, the step has ended by 3000. No taps still writes
// ClickCount=0 and tallies a trial, but not a correct one.
TEST_F(SpeedTest, TrafficLightWithNoTapsTalliesAFailure) {
    form();
    auto* t = add<TQTapping>(QStringLiteral("TAPold"));
    t->setProperty("Duration", 1000);
    run(t);
    runUntil(3000);
    EXPECT_EQ(resultsOf(QStringLiteral("TAPold")), QStringList({"ClickCount=0"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
}

// Stop after one tap gives no results and no return, even well past the 10000 ms end.
TEST_F(SpeedTest, StopEndsThePeriodWithoutResults) {
    TQTapping2* t = makeTest(10000, false);
    run(t);
    tapAt(1000);
    t->Stop();
    runUntil(30000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_TRUE(finishedAt.empty());
}

}  // namespace
