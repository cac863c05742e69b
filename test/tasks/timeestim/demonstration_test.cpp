// The time estimation demonstration: the spot lit once for Duration, then the hand taps the
// button of that many seconds while the second narration plays.

#include "timeestimfixture.h"

#include "tasks/timeestim/timeestimdemo.h"

namespace {

class TimeEstimDemonstration : public TimeEstimTest {
protected:
    TQTimeEstimDemo* makeDemo(int duration, int secondNarrationMs) {
        writeNarrations({1000, secondNarrationMs});
        auto* d = add<TQTimeEstimDemo>(QStringLiteral("TEdemo"));
        d->setProperty("Duration", duration);
        d->setProperty("SoundFile", QStringLiteral("n1.wav"));
        d->setProperty("SoundFile2", QStringLiteral("n2.wav"));
        d->setProperty("OffColor", QVariant::fromValue(colors::Gray));
        d->setProperty("OnColor", QVariant::fromValue(colors::Lime));
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    qint64 finishedAt = -1;
};

TEST_F(TimeEstimDemonstration, TheSpotThenTheHandOnTheRightNumber) {
    start(makeDemo(2000, 6000));
    const QStringList seen = watch(60000, [this] { return spotAndKeypad(); },
                                   QStringLiteral("PlayFile: |ShowHand|HideHand|ClickHand|MoveHand to"),
                                   [this] { return finishedAt >= 0; });
    // After the opening narration (1 s) the spot is lit for 2 s; then the hand goes to the
    // middle of button "2" (15 .. 21 percent: 18, 65; the fingertip is 48 pixels right of the
    // picture's corner) while the second narration plays; the step ends with the narration.
    EXPECT_EQ(seen, QStringList({"1000 +spot clLime", "1000 -spot clGray", "3000 ShowHand", "3000 MoveHand to 136, 499.",
                                 "3000 PlayFile: \"n2.wav\".", "3000 +spot clGray", "3000 +keypad", "3000 -spot clLime",
                                 "4450 ClickHand", "4950 MoveHand to -48, 768.", "5500 HideHand"}));
    EXPECT_EQ(finishedAt, 3000 + 6000);
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(TimeEstimDemonstration, StopTakesTheHandAway) {
    TQTimeEstimDemo* d = makeDemo(2000, 6000);
    start(d);
    expectStopEndsTheDemonstration(d);
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
