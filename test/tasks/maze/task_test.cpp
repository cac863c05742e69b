// The maze task: moves along and off the hidden route, runs counted towards Limit, the signs'
// timing, the time limit, and a finished task's time limit that must never fire.

#include "mazefixture.h"

#include "engine/results.h"
#include "support/probestep.h"
#include "tasks/maze/maze.h"

namespace {

// Route: start at the bottom, up twice, right once: (2,7) (2,6) (2,5) (3,5).
const QStringList kRoute = {"2,7", "2,6", "2,5", "3,5"};
const std::vector<MazeTest::Arrow> kCleanRun = {MazeTest::Up, MazeTest::Up, MazeTest::Right};

class MazeTask : public MazeTest {
protected:
    TQMaze* makeTask(int limit, int timeout = -1, const QStringList& path = kRoute) {
        auto* t = add<TQMaze>(QStringLiteral("ExeTest1"));
        configure(t, path);
        t->setProperty("Limit", limit);
        t->setProperty("Timeout", timeout);
        t->setProperty("MessageDuration", 1000);
        return t;
    }
    void enter(TQFrameBase* step) {
        host().GoToFrame(step, Handler(step, [this](QObject*) { finishedAt = clock().nowMs(); }));
        start(step);
    }
    // Walks one run: each move 300 ms apart; `wrongFirst` puts a Down press before the first move.
    void walk(bool wrongFirst) {
        ASSERT_TRUE(waitUntil([this] { return arrowsShown() && cell(2, 7) == Color(0x00FFFF); })) << "no new run";
        if (wrongFirst) {
            press(Down);
            advance(250);
        }
        for (Arrow a : kCleanRun) {
            press(a);
            advance(250);
        }
    }
    qint64 finishedAt = -1;
};

TEST_F(MazeTask, AcceptedMovesTickAndMoveTheCursorWrongOnesCrossAndLeaveIt) {
    enter(makeTask(2));
    ASSERT_TRUE(arrowsShown());
    EXPECT_EQ(cell(2, 7), Color(0x00FFFF));  // start yellow
    EXPECT_EQ(cell(3, 5), Color(0xFF0000));  // finish blue
    EXPECT_EQ(cell(0, 0), Color(0x0000FF));  // the rest red
    press(Up);
    EXPECT_EQ(sign(), QStringLiteral("tick"));
    EXPECT_EQ(cell(2, 7), Color(0x0000FF));  // the start, left, turns red
    EXPECT_EQ(cell(2, 6), Color(0x000000));  // the cursor black
    advance(1000);
    press(Right);  // off the route
    EXPECT_EQ(sign(), QStringLiteral("cross"));
    EXPECT_EQ(cell(2, 6), Color(0x000000));
    EXPECT_EQ(cell(3, 6), Color(0x0000FF));
    // Left at column 0 would target the same cell; here Left from (2,6) is simply off the route.
    press(Left);
    EXPECT_EQ(sign(), QStringLiteral("cross"));
    // The run can still be completed.
    press(Up);
    press(Right);
    EXPECT_EQ(cell(3, 5), Color(0x000000));
    EXPECT_EQ(screen().digits[0].caption, QStringLiteral("Task Complete"));
    EXPECT_TRUE(screen().digits[0].visible);
}

TEST_F(MazeTask, LeftAtTheLeftEdgeIsAWrongMove) {
    enter(makeTask(0, -1, {"0,7", "0,6"}));
    press(Left);
    EXPECT_EQ(sign(), QStringLiteral("cross"));
    EXPECT_EQ(cell(0, 7), Color(0x00FFFF));  // the cursor has not moved
    press(Up);
    advance(1000);
    EXPECT_GE(finishedAt, 0);
}

TEST_F(MazeTask, CleanRunsInARowUpToLimit) {
    struct Case {
        const char* name;
        int limit;
        std::vector<bool> unclean;  // one per run walked
        int runsToFinish;
    };
    const Case cases[] = {
        {"clean clean", 2, {false, false}, 2},
        {"clean unclean clean clean", 2, {false, true, false, false}, 4},
        {"unclean unclean clean clean", 2, {true, true, false, false}, 4},
        {"practice: one run of any kind", 0, {true}, 1},
        {"three in a row", 3, {false, false, true, false, false, false}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTally(&host());
        finishedAt = -1;
        enter(makeTask(c.limit));
        int walked = 0;
        for (bool unclean : c.unclean) {
            EXPECT_LT(finishedAt, 0) << "finished before run " << walked + 1;
            walk(unclean);
            ++walked;
            advance(1000);  // the completion message
        }
        EXPECT_EQ(walked, c.runsToFinish);
        EXPECT_GE(finishedAt, 0);
        EXPECT_EQ(host().tally().TallyTrials, 1);
        EXPECT_EQ(host().tally().TallyCorrect, 1);
    }
}

TEST_F(MazeTask, TheMessageStaysForItsDurationThenANewRunStarts) {
    enter(makeTask(2));
    walk(false);
    EXPECT_EQ(screen().digits[0].caption, QStringLiteral("Task Complete"));
    // Presses during the message do nothing.
    press(Down);
    EXPECT_EQ(cell(3, 5), Color(0x000000));
    advance(750);  // 1000 ms after the run's last move
    EXPECT_FALSE(screen().digits[0].visible);
    EXPECT_EQ(cell(2, 7), Color(0x00FFFF));
    EXPECT_EQ(cell(3, 5), Color(0xFF0000));
}

TEST_F(MazeTask, SignsDisappear800MsAfterTheLastOne) {
    enter(makeTask(2));
    press(Up);  // tick at 50 (the release)
    advance(500);
    press(Down);  // cross 550 later: the time starts again
    advance(700);
    EXPECT_EQ(sign(), QStringLiteral("cross"));
    advance(100);
    EXPECT_EQ(sign(), QString());
}

TEST_F(MazeTask, ARouteOfOneCellEndsAtOnceWithoutABoard) {
    enter(makeTask(2, -1, {"2,7"}));
    EXPECT_GE(finishedAt, 0);
    EXPECT_FALSE(screen().maze.isVisible());
    EXPECT_FALSE(arrowsShown());
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

TEST_F(MazeTask, TimeOutTalliesAFailureShowsItsMessageAndFinishes) {
    auto* aborted = add<TQFlash>(QStringLiteral("TestAborted"));
    aborted->setProperty("Caption", QStringLiteral("Let's stop this test and move to the next one."));
    aborted->setProperty("Timeout", 1500);
    TQMaze* t = makeTask(2, 10000);
    t->setOnTimeout(aborted);
    enter(t);
    press(Up);
    advance(9900);
    EXPECT_LT(finishedAt, 0);
    advance(100);
    EXPECT_TRUE(screen().flash.visible);
    EXPECT_FALSE(arrowsShown());
    EXPECT_FALSE(screen().maze.isVisible());
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
    advance(1500);
    EXPECT_EQ(finishedAt, 11500);  // the limit at 10000, then the message's 1500
}

TEST_F(MazeTask, ACompletedMazesOldTimeLimitNeverFires) {
    TQMaze* t = makeTask(0, 10000);
    auto* next = add<ProbeStep>(QStringLiteral("Next"));
    next->setProperty("Caption", QStringLiteral("Next step"));
    t->setNextFrame(next);
    ResetTally(&host());
    host().GoToFrame(t, Handler());
    start(t);
    walk(false);
    advance(1000);
    ASSERT_EQ(next->runs, 1);
    ASSERT_EQ(host().currentFrame(), next);
    const int lines = log().size();
    advance(20000);  // well past the maze's time limit
    EXPECT_EQ(log().size(), lines);
    EXPECT_EQ(next->runs, 1);
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 1);
    EXPECT_EQ(host().currentFrame(), next);
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("Next step"));
    EXPECT_TRUE(screen().instruction.visible);  // its screen was not cleared
}

}  // namespace
