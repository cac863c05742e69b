// Window operations on the painted controls: placing them, their touch handlers, the
// coloured spots, the trail, and what clearing the screen leaves behind.

#include "support/hostfixture.h"

namespace {

// Fixture for the painted-control tests; each handler it hands out appends one entry to events
// when it fires.
class Painted : public HostTest {
protected:
    // The handler records "what:" followed by the sender's object name, or just "what:" when the
    // sender is null, so tests can tell which spot fired.
    Handler count(const QString& what) {
        return Handler(nullptr, [this, what](QObject* s) { events << what + QLatin1Char(':') + (s ? s->objectName() : QString()); });
    }
    // Entries appear in the order the handlers fired, so whole-list comparisons also check the
    // order.
    QStringList events;
};

TEST_F(Painted, TappingSpotTakesClicksAndDoubleClicksAsClicks) {
    host().SetTappingSpot({40, 40, 60, 60}, count(QStringLiteral("tap")), colors::Red);
    // The rectangle is given in percent of the 1024 by 768 screen, and each edge is truncated: 40%
    // of 1024 is 409.6, so x is 409; 60% is 614.4, so the right edge is 614; the width is 614 -
    // 409 = 205. Height is 460 - 307 = 153.
    EXPECT_TRUE(log().contains(QStringLiteral("SetTappingSpot at 409, 307 of size 205 by 153.")));
    const QPoint c = screen().redSpot.bounds().center();
    touch(c);
    advance(300);
    touch(c);  // the second press comes within the double-click time
    advance(1000);
    touch(c);
    // Three entries, not two clicks and a double-click: the quick second tap still counts as a
    // plain tap.
    EXPECT_EQ(events, QStringList(3, QStringLiteral("tap:RedSpot")));
}

TEST_F(Painted, OnlyTheActiveColourSpotAnswersPresses) {
    host().SetColorSpots({10, 10, 20, 20}, {30, 10, 40, 20}, {50, 10, 60, 20}, {70, 10, 80, 20}, colors::Gray);
    // Spot number 2 is the green one here; activating it paints it Lime and attaches the handler.
    host().ActivateColorSpot(2, colors::Gray, count(QStringLiteral("press")), colors::Lime);
    EXPECT_EQ(screen().greenSpot.color(), colors::Lime);
    host().pointerDown(screen().redSpot.bounds().center());
    host().pointerUp(screen().redSpot.bounds().center());
    host().pointerDown(screen().greenSpot.bounds().center());
    host().pointerUp(screen().greenSpot.bounds().center());
    // The red spot is inactive, so its press and release add nothing.
    EXPECT_EQ(events, QStringList{QStringLiteral("press:GreenSpot")});
    // Activating spot 4 returns the green spot to the inactive colour, and it stops answering
    // presses.
    host().ActivateColorSpot(4, colors::Gray, count(QStringLiteral("press")), colors::Lime);
    EXPECT_EQ(screen().greenSpot.color(), colors::Gray);
    host().pointerDown(screen().greenSpot.bounds().center());
    EXPECT_EQ(events.size(), 1);
    // An index beyond the four spots activates nothing, but the previous spot is still
    // deactivated.
    host().ActivateColorSpot(9, colors::Gray, Handler(), colors::Lime);  // only deactivates
    EXPECT_EQ(screen().blueSpot.color(), colors::Gray);
}

TEST_F(Painted, PurpleSpotReportsPressAndRelease) {
    host().SetPurpleSpot({45, 80, 55, 95}, colors::Purple, count(QStringLiteral("down")), count(QStringLiteral("up")));
    const QPoint c = screen().purpleSpot.bounds().center();
    host().pointerDown(c);
    advance(700);
    host().pointerUp(QPoint(5, 5));  // released elsewhere: the spot still hears it
    EXPECT_EQ(events, QStringList({QStringLiteral("down:PurpleSpot"), QStringLiteral("up:PurpleSpot")}));
    // Put back at once, within the double-click time: pressed until the finger comes up.
    advance(200);
    host().pointerDown(c);
    // A second press soon after the first release is reported as a new press, not folded into a
    // double-click.
    EXPECT_EQ(events.size(), 3);
    advance(1000);
    host().pointerUp(c);
    EXPECT_EQ(events, QStringList({QStringLiteral("down:PurpleSpot"), QStringLiteral("up:PurpleSpot"), QStringLiteral("down:PurpleSpot"),
                                   QStringLiteral("up:PurpleSpot")}));
    host().SetSpotBorder(0, true);
    EXPECT_TRUE(screen().purpleSpot.border());
    host().SetSpotBorder(7, true);  // ignored
}

TEST_F(Painted, TrailLinksInOrderAndItsHandlersCanBeDropped) {
    host().ShowTrail(count(QStringLiteral("completed")), count(QStringLiteral("link")), count(QStringLiteral("error")));
    host().AddTrailCircle(QStringLiteral("A"), 20, 20);
    // Once it holds a circle, the trail covers the whole screen.
    EXPECT_EQ(screen().trail.bounds(), QRect(0, 0, 1024, 768));
    host().ShowHand(50, 50);
    const QPoint handAt = screen().sprite.position();
    host().LinkNextCircle();
    EXPECT_EQ(screen().trail.linkedCount(), 1);
    // Linking a circle does not move or hide the hand.
    EXPECT_EQ(screen().sprite.position(), handAt);
    EXPECT_TRUE(screen().sprite.IsShown());
    // Only the completion handler is dropped; the link handler stays attached.
    host().ClearTrailHandlers();
    EXPECT_FALSE(bool(screen().trail.OnCompleted));
    EXPECT_TRUE(bool(screen().trail.OnLink));
    // Passing three empty handlers disables the trail.
    host().ShowTrail(Handler(), Handler(), Handler());
    EXPECT_FALSE(screen().trail.isEnabled());
}

TEST_F(Painted, MatrixAndMaze) {
    // A blank 9 by 9 grid with an X in the centre cell; GetMatrix must give it back unchanged.
    QStringList setup(9, QString(9, QLatin1Char(' ')));
    setup[4][4] = QLatin1Char('X');
    host().SetMatrix(setup, {20, 10, 80, 90});
    EXPECT_EQ(host().GetMatrix(), setup);
    EXPECT_TRUE(screen().matrix.isVisible());
    host().SetMaze(6, {10, 10, 90, 90}, colors::Red, colors::White);
    // The cell colour is passed as its plain integer value.
    host().SetMazeCell(2, 3, int(colors::Yellow.value));
    EXPECT_EQ(screen().maze.rows(), 6);
    EXPECT_EQ(screen().maze.cell(2, 3), colors::Yellow);
    // Cells that were never set keep the first colour passed to SetMaze.
    EXPECT_EQ(screen().maze.cell(0, 0), colors::Red);
}

TEST_F(Painted, ClearScreenHidesThemButLeavesMatrixAndHand) {
    host().SetTappingSpot({40, 40, 60, 60}, count(QStringLiteral("tap")), colors::Red);
    host().SetTrafficLight(1, {0, 0, 10, 30});
    host().SetClock(QStringLiteral("30 seconds"), {40, 10, 60, 30}, 0, 30);
    host().ShowTrail(count(QStringLiteral("completed")), Handler(), Handler());
    host().AddTrailCircle(QStringLiteral("1"), 10, 10);
    host().SetMatrix(QStringList(9, QString(9, QLatin1Char(' '))), {20, 10, 80, 90});
    host().SetMaze(6, {10, 10, 90, 90}, colors::Red, colors::White);
    host().ShowHand(50, 50);
    host().ClearScreen();
    const ScreenModel& m = screen();
    EXPECT_FALSE(m.redSpot.isVisible() || m.trafficLights.isVisible() || m.clock.isVisible() || m.trail.isVisible() ||
                 m.maze.isVisible());
    // Clearing the screen also detaches the tapping spot's handler, so a hidden spot cannot fire.
    EXPECT_FALSE(bool(m.redSpot.OnClick));
    EXPECT_EQ(m.trail.circleCount(), 0);
    // The matrix and the hand are the two things that outlive ClearScreen.
    EXPECT_TRUE(m.matrix.isVisible());
    EXPECT_TRUE(m.sprite.IsShown());
}

}  // namespace
