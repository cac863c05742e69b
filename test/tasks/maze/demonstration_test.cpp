// The maze demonstration: the blinking start and finish, the hand's tour of an accepted, a
// refused and another accepted move in step with the narration, the walks of the route with
// staged wrong moves on the first, and the end when both hand and narration are done.

#include "mazefixture.h"

#include "tasks/maze/mazedemo.h"

#include <QRegularExpression>

namespace {

// Up, up, right, up: (2,7) (2,6) (2,5) (3,5) (3,4).
const QStringList kRoute = {"2,7", "2,6", "2,5", "3,5", "3,4"};

class MazeDemonstration : public MazeTest {
protected:
    TQMazeDemo* makeDemo(bool shortDemo = false, int closingMs = 2000) {
        const int lengths[] = {1000, 500, 500, 1500, 800, 1200, 900, closingMs};
        for (int i = 1; i <= 8; ++i) writeSilentWav(dataPath(QStringLiteral("exe%1.wav").arg(i)), lengths[i - 1]);
        auto* d = add<TQMazeDemo>(QStringLiteral("ExeDemo"));
        configure(d, kRoute);
        d->setProperty("SoundFile", QStringLiteral("exe1.wav"));
        for (int i = 2; i <= 8; ++i) d->setProperty(QStringLiteral("SoundFile%1").arg(i).toLatin1(), QStringLiteral("exe%1.wav").arg(i));
        d->setProperty("ShortDemo", shortDemo);
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    QStringList glides() { return log().filter(QRegularExpression(QStringLiteral("^MoveHand to "))); }
    qint64 finishedAt = -1;
};

// Where the hand presses, in pixels of the 1024 by 768 window (the fingertip is 48 pixels
// right of the picture's corner): Up (50, 60), Right (65, 75), Down (50, 90) percent.
const QString kUp = QStringLiteral("MoveHand to 464, 460.");
const QString kRight = QStringLiteral("MoveHand to 617, 576.");
const QString kDown = QStringLiteral("MoveHand to 464, 691.");
const QString kAway = QStringLiteral("MoveHand to -48, 768.");

TEST_F(MazeDemonstration, TheHandTourThenThreeWalksWithStagedWrongMovesOnTheFirst) {
    start(makeDemo());
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    EXPECT_EQ(glides(), QStringList({kUp, kRight, kUp,                 // the tour: accepted, refused, accepted
                                     kDown, kRight, kDown, kUp,        // first walk: a wrong move before each
                                     kUp, kUp, kRight, kUp,            // second and third walks: clean
                                     kUp, kUp, kRight, kUp, kAway}));
    EXPECT_EQ(log().filter(QStringLiteral("ClickHand")).size(), 15);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_EQ(cell(3, 4), Color(0x000000));  // the cursor at the finish of the last walk
}

TEST_F(MazeDemonstration, TheStartAndFinishBlinkAndEachTourStepWaitsForItsNarration) {
    start(makeDemo());
    advance(1000);  // exe1 ends: the start cell blinks, background first
    advance(100);
    EXPECT_EQ(cell(2, 7), Color(0xFFFFFF));
    advance(100);
    EXPECT_EQ(cell(2, 7), Color(0x00FFFF));
    advance(400);  // sixth tick: back to its colour; exe2 starts
    EXPECT_EQ(cell(2, 7), Color(0x00FFFF));
    EXPECT_TRUE(log().contains(QStringLiteral("PlayFile: \"exe2.wav\".")));
    advance(500 + 100);  // exe2 over: the finish cell blinks
    EXPECT_EQ(cell(3, 4), Color(0xFFFFFF));
    advance(500 + 500);  // its blink and exe3
    // Now exe4 and the hand's first glide together; the click waits for the longer of the two.
    EXPECT_TRUE(log().contains(QStringLiteral("PlayFile: \"exe4.wav\".")));
    EXPECT_TRUE(screen().sprite.IsShown());
    EXPECT_FALSE(log().contains(QStringLiteral("ClickHand")));
    ASSERT_TRUE(waitUntil([this] { return log().filter(QStringLiteral("ClickHand")).size() == 1; }));
    EXPECT_GE(clock().nowMs(), 3200 + 1500);
    EXPECT_EQ(sign(), QStringLiteral("tick"));
    EXPECT_EQ(cell(2, 6), Color(0x000000));
}

TEST_F(MazeDemonstration, ItEndsWhenTheLastNarrationAndTheHandAreBothDone) {
    start(makeDemo(false, 120000));
    ASSERT_TRUE(waitUntil([this] { return log().contains(kAway) && !screen().sprite.IsShown(); }));
    EXPECT_LT(finishedAt, 0);  // the closing narration still plays
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    const qint64 closingStarted = 1000 + 600 + 500 + 600 + 500;  // at least this late
    EXPECT_GE(finishedAt, closingStarted + 120000);
}

TEST_F(MazeDemonstration, TheShortDemonstrationEndsAfterTheStartAndFinishAreShown) {
    start(makeDemo(true));
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    EXPECT_EQ(finishedAt, 1000 + 600 + 500 + 600 + 500);
    EXPECT_TRUE(glides().isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"exe4.wav\".")));
}

TEST_F(MazeDemonstration, ItsArrowsDoNothingAndStopTakesTheHandAway) {
    TQMazeDemo* d = makeDemo();
    start(d);
    touch(screen().buttons[Up].bounds.center());
    EXPECT_EQ(cell(2, 7), Color(0x00FFFF));
    EXPECT_EQ(sign(), QString());
    ASSERT_TRUE(waitUntil([this] { return screen().sprite.IsShown(); }));
    d->Stop();
    EXPECT_FALSE(screen().sprite.IsShown());
    const int lines = log().size();
    advance(60000);
    EXPECT_EQ(log().size(), lines);
    EXPECT_LT(finishedAt, 0);
}

}  // namespace
