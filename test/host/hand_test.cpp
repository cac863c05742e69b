// The demonstration hand: where it is drawn, how it glides and clicks in virtual time, and
// the log lines of each movement.

#include "support/hostfixture.h"

#include "controls/handpicture.h"

namespace {

class Hand : public HostTest {
protected:
    Handler done() {
        return Handler(nullptr, [this](QObject*) { doneAt << clock().nowMs(); });
    }
    QPoint at() { return screen().sprite.position(); }
    QList<qint64> doneAt;
};

TEST_F(Hand, ShowPutsTheFingertipOnThePoint) {
    host().ShowHand(50, 50);
    EXPECT_EQ(at(), QPoint(464, 384));
    EXPECT_TRUE(screen().sprite.IsShown());
    EXPECT_EQ(handpicture::kTipX, 48);
    host().HideHand();
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_EQ(log(), QStringList({QStringLiteral("ShowHand"), QStringLiteral("HideHand")}));
}

TEST_F(Hand, AGlideAcrossTheWindowTakesAboutSixtyOneTicks) {
    host().ShowHand(0, 50);
    const QPoint start = at();
    host().MoveHand(100, 50, done());
    const qint64 t0 = clock().nowMs();
    advance(5000);
    ASSERT_EQ(doneAt.size(), 1);
    const qint64 ticks = (doneAt[0] - t0) / 25;
    // 1024 pixels at 17 per tick: 61 moves (the last one shorter), then the arriving tick.
    EXPECT_EQ(ticks, 62);
    EXPECT_EQ(at(), QPoint(start.x() + 1024, start.y()));
    EXPECT_EQ(log().mid(1), QStringList({QStringLiteral("MoveHand to %1, 384.").arg(1024 - 48),
                                         QStringLiteral("MoveHandFinished Execute")}));
}

TEST_F(Hand, ATargetAlreadyReachedFinishesAtTheFirstTick) {
    host().ShowHand(20, 20);
    host().MoveHand(20, 20, done());
    advance(24);
    EXPECT_TRUE(doneAt.isEmpty());
    advance(1);
    EXPECT_EQ(doneAt, QList<qint64>{25});
    EXPECT_EQ(log().last(), QStringLiteral("MoveHandFinished Execute"));
}

TEST_F(Hand, OnAWideWindowAGlideNearItsTargetLandsInsteadOfSwingingForEver) {
    host().resize(QSize(1920, 1080));  // 32 pixels a tick
    host().ShowHand(50, 50);
    const QPoint start = at();
    host().MoveHand(51, 50, done());  // 19 pixels on
    advance(1000);
    // A full tick overshoots to 13 pixels beyond; the next would leave it 19 short again, so
    // it lands; then the arriving tick.
    EXPECT_EQ(doneAt, QList<qint64>{75});
    EXPECT_EQ(at(), start + QPoint(19, 0));
}

TEST_F(Hand, HideDuringAGlideStopsItForGood) {
    host().ShowHand(0, 0);
    host().MoveHand(90, 90, done());
    advance(100);
    host().HideHand();
    advance(10000);
    EXPECT_TRUE(doneAt.isEmpty());
}

TEST_F(Hand, ClickShowsThePressingHandForItsDuration) {
    host().ShowHand(30, 30);
    host().ClickHand(500, done());
    EXPECT_EQ(screen().sprite.imageIndex(), 1);
    advance(499);
    EXPECT_EQ(screen().sprite.imageIndex(), 1);
    advance(1);
    EXPECT_EQ(screen().sprite.imageIndex(), 0);
    EXPECT_EQ(doneAt, QList<qint64>{500});
    EXPECT_EQ(log(), QStringList({QStringLiteral("ShowHand"), QStringLiteral("ClickHand"), QStringLiteral("UnclickHand Execute")}));
    host().ClickHand(100, Handler());
    advance(100);
    EXPECT_EQ(log().last(), QStringLiteral("UnclickHand Iddle"));
}

TEST_F(Hand, GlidesToSpotsAndCircles) {
    host().ShowHand(0, 0);
    // Spot a at (273, 252), 40 wide: the fingertip rests on its top-right corner.
    host().MoveHandToSpot('a', done());
    advance(3000);
    EXPECT_EQ(at(), QPoint(273 + 40 - 48, 252));
    EXPECT_TRUE(log().contains(QStringLiteral("MoveHandToSpot to (a) at 265, 252")));

    host().ShowTrail(Handler(), Handler(), Handler());
    host().AddTrailCircle(QStringLiteral("5"), 25, 50);
    const int index = screen().trail.circleCount() - 1;
    host().MoveHandToCircle(index, done());
    advance(3000);
    EXPECT_EQ(at(), QPoint(256 - 48, 384));
    EXPECT_TRUE(log().contains(QStringLiteral("MoveHandToCircle #%1 at 208, 384.").arg(index)));
    EXPECT_EQ(doneAt.size(), 2);
}

TEST_F(Hand, AHiddenHandStillArrivesAndCallsItsHandler) {
    host().MoveHand(40, 40, done());
    advance(3000);
    EXPECT_EQ(doneAt.size(), 1);
    EXPECT_FALSE(screen().sprite.IsShown());
}

}  // namespace
