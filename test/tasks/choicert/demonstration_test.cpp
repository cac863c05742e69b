// The choice reaction time demonstration: the hand rests on the base, lifts to the lit
// target and touches it, comes back and leaves; the short one ends at the touch.

#include "choicerttest.h"

#include "tasks/choicert/choicertdemo.h"

#include <QRegularExpression>

namespace {

class RTDemo : public ChoiceRTTest {
protected:
    TQChoiceRTDemo* makeDemo(bool shortDemo) {
        for (int i = 1; i <= 4; ++i) writeSilentWav(dataPath(QStringLiteral("rt%1.wav").arg(i)), 1000 * i);
        auto* d = add<TQChoiceRTDemo>(QStringLiteral("RTdemo"));
        d->setProperty("SequenceS", QStringList{"2 1000"});
        d->setProperty("ShortDemo", shortDemo);
        d->setProperty("SpotBaseColor", QVariant::fromValue(colors::White));
        d->setProperty("SpotHighlightColor", QVariant::fromValue(colors::Lime));
        d->setProperty("SoundFile", QStringLiteral("rt1.wav"));
        for (int i = 2; i <= 4; ++i) d->setProperty(QStringLiteral("SoundFile%1").arg(i).toLatin1(), QStringLiteral("rt%1.wav").arg(i));
        return d;
    }
    QStringList handMoves() { return log().filter(QRegularExpression(QStringLiteral("^(MoveHand to|ClickHand)"))); }
};

TEST_F(RTDemo, HandRestsOnTheBaseThenTouchesTheLitTargetAndLeaves) {
    run(makeDemo(false));
    at(1000);  // the opening narration ends; the hand comes in from the right edge
    EXPECT_TRUE(log().contains(QStringLiteral("ShowHand")));
    ASSERT_TRUE(waitUntil([this] { return screen().greenSpot.color() == colors::Lime; }));
    // Lit only after the hand rests on the base and the narrations 2 (2 s) and 3 (3 s) ended.
    EXPECT_GE(clock().nowMs() - t0, 1000 + 2000 + 3000);
    EXPECT_FALSE(screen().purpleSpot.border());  // the hand lifts: the base's ring goes
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    // Base centre (50, 87), target 2's centre (39, 27), then back and down out of the window.
    EXPECT_EQ(handMoves(), QStringList({"MoveHand to 464, 668.", "MoveHand to 351, 207.", "ClickHand", "MoveHand to 464, 668.",
                                        "MoveHand to 464, 844."}));
    EXPECT_EQ(screen().greenSpot.color(), colors::Black);
    EXPECT_TRUE(screen().purpleSpot.border());  // the hand came back to rest on it
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(RTDemo, ShortDemoEndsWithTheTouch) {
    run(makeDemo(true));
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    EXPECT_EQ(handMoves(), QStringList({"MoveHand to 464, 668.", "MoveHand to 351, 207.", "ClickHand"}));
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"rt4.wav\".")));
    EXPECT_FALSE(screen().sprite.IsShown());
}

TEST_F(RTDemo, TheTargetsTakeNoTouches) {
    run(makeDemo(false));
    ASSERT_TRUE(waitUntil([this] { return screen().greenSpot.color() == colors::Lime; }));
    touchTarget(2, clock().nowMs() - t0 + 10);
    holdBase(clock().nowMs() - t0 + 10);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

}  // namespace
