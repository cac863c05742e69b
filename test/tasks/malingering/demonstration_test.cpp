// The effort-check demonstration: the example's cards in turn, the hand tapping the second
// card's top-right digit beside the narration, and the closing narration after both.

#include "malfixture.h"

#include "tasks/malingering/maldemo.h"

namespace {

class EffortDemonstration : public MalingeringTest {
protected:
    TQMalDemo* makeDemo() {
        for (int i = 1; i <= 4; ++i) writeSilentWav(dataPath(QStringLiteral("mal%1.wav").arg(i)), 1000 * i);
        form();
        auto* d = add<TQMalDemo>(QStringLiteral("MALdemo"));
        d->setProperty("Example", QStringLiteral("3587-37158"));
        d->setProperty("SoundFile", QStringLiteral("mal1.wav"));
        for (int i = 2; i <= 4; ++i) d->setProperty(QStringLiteral("SoundFile%1").arg(i).toLatin1(), QStringLiteral("mal%1.wav").arg(i));
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    qint64 finishedAt = -1;
};

TEST_F(EffortDemonstration, CardsInTurnThenTheHandTapsTheTopRightDigit) {
    start(makeDemo());
    EXPECT_EQ(digitOn(0), QStringLiteral("3"));  // the first card during the opening narration
    advance(1000);
    EXPECT_FALSE(screen().whiteCard.visible);  // the pause while mal2 speaks (2 s)
    advance(2000);
    EXPECT_EQ(digitOn(1), QStringLiteral("7"));
    EXPECT_FALSE(screen().digits[1].onClick);  // the subject's taps do nothing here
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }, 60000));
    // The top-right digit's cell of 20..80 % by 5..95 % is pressed at 70 %, 20 %.
    EXPECT_TRUE(log().contains(QStringLiteral("MoveHand to 668, 153.")));
    const qsizetype click = log().indexOf(QStringLiteral("ClickHand"));
    EXPECT_GT(click, 0);
    // mal3 (3 s) beside the hand, then mal4 (4 s) once both are done.
    const qsizetype closing = log().indexOf(QStringLiteral("PlayFile: \"mal4.wav\"."));
    EXPECT_GT(closing, log().indexOf(QStringLiteral("HideHand")));
    EXPECT_GE(finishedAt, 1000 + 2000 + 3000 + 4000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(EffortDemonstration, StopTakesTheHandAwayAndNothingFollows) {
    TQMalDemo* d = makeDemo();
    start(d);
    ASSERT_TRUE(waitUntil([this] { return screen().sprite.IsShown(); }));
    d->Stop();
    const qsizetype lines = log().size();
    advance(30000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_EQ(log().size(), lines);
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
