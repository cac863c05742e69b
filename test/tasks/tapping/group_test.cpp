// The tapping group of the station's own battery, end to end in virtual time: title,
// demonstration, the three-tap practice, then thirty seconds with each hand, from a subject
// who taps every 250 ms whenever the circle takes taps.

#include "tappingtest.h"

namespace {

class TappingGroup : public TappingTest {
protected:
    // Lets time run in 250 ms steps, tapping whenever the circle takes taps, until `step` is
    // entered.
    void tapUntil(const QString& step) {
        for (int i = 0; i < 2000 && currentStep() != step; ++i) {
            clock().advance(250 - clock().nowMs() % 250);
            if (spotTakesTaps()) {
                const QPoint p = screen().redSpot.bounds().center();
                host().pointerDown(p);
                host().pointerUp(p);
                clock().runPosted();
            }
        }
    }
};

TEST_F(TappingGroup, TitleDemonstrationPracticeAndBothHands) {
    ControlForm& battery = loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    openSession(QStringLiteral("S7"));
    start(qobject_cast<TQFrameBase*>(battery.component(QStringLiteral("TAPtitle"))));
    tapUntil(QStringLiteral("RTtitle"));
    EXPECT_EQ(framesEntered(), QStringList({"FC_TAP1", "TAP1pic1", "TAP1demo", "TAP1prac", "TAP1test1", "TAP1pic2", "TAP1test2", "RTtitle"}));
    EXPECT_EQ(resultsOf(QStringLiteral("TAP1prac")), QStringList({"AveragePause=250", "StdevOfPause=0", "Timeout=no"}));
    for (const char* test : {"TAP1test1", "TAP1test2"}) {
        const QStringList r = resultsOf(QString::fromLatin1(test));
        ASSERT_EQ(r.size(), 15) << test;
        // 30 s of taps 250 ms apart: 120 taps, or 121 when one falls on the very start.
        EXPECT_TRUE(r[0] == "ClickCount=120" || r[0] == "ClickCount=121") << r[0].toStdString();
        EXPECT_EQ(r.mid(1, 4), QStringList({"AveragePause=250", "StdevPause=0", "MinimalPause=250", "MaximalPause=250"})) << test;
        EXPECT_EQ(r[5], "ClickCount1=60") << test;
    }
    EXPECT_TRUE(log().contains(QStringLiteral("SetTappingSpot at 358, 345 of size 307 by 384.")));
}

}  // namespace

namespace {

class RhythmGroup : public TappingTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

// The rhythm sequences the operator starts on their own: the demonstration, the offer to see
// it again, then ten taps at the requested pace.
TEST_P(RhythmGroup, DemonstrationThenTenTapsAtThePace) {
    const auto [group, paceMs] = GetParam();
    ControlForm& battery = loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    openSession(QStringLiteral("S7"));
    start(qobject_cast<TQFrameBase*>(battery.component(QString::fromLatin1(group))));
    ASSERT_TRUE(waitUntil([this] { return screen().buttons[1].visible && screen().buttons[1].caption == QStringLiteral("CONTINUE"); }));
    touch(screen().buttons[1].bounds.center());
    ASSERT_TRUE(waitUntil([this] { return spotTakesTaps(); }));
    const QString test = currentStep();
    for (int i = 0; i < 10; ++i) {
        const QPoint p = screen().redSpot.bounds().center();
        host().pointerDown(p);
        host().pointerUp(p);
        clock().runPosted();
        if (i < 9) clock().advance(paceMs);
    }
    EXPECT_EQ(resultsOf(test), QStringList({QStringLiteral("AveragePause=%1").arg(paceMs), "StdevOfPause=0", "Timeout=no"}));
}

INSTANTIATE_TEST_SUITE_P(Station, RhythmGroup, ::testing::Values(std::pair<const char*, int>{"FC_TAP2", 1000}, std::pair<const char*, int>{"FC_TAP3", 6000}));

}  // namespace
