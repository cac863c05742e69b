// The visual memory span demonstration: the two squares, the narration around the beep, the
// hand copying them, the short version and stopping.

#include "sovmfixture.h"

#include "tasks/sovm/sovmdemo.h"

namespace {

class SovmDemonstration : public SovmTest {
protected:
    // The battery's demonstration timing; narrations n1..n4 of 8, 2, 6 and 3 seconds.
    TQSovmDemo* makeDemo(bool shortDemo = false) {
        writeNarrations({8000, 2000, 6000, 3000});
        auto* d = add<TQSovmDemo>(QStringLiteral("SOVMdemo"));
        d->setProperty("SoundFile", QStringLiteral("n1.wav"));
        d->setProperty("SoundFile2", QStringLiteral("n2.wav"));
        d->setProperty("SoundFile3", QStringLiteral("n3.wav"));
        d->setProperty("SoundFile4", QStringLiteral("n4.wav"));
        d->setProperty("ShortDemo", shortDemo);
        d->setProperty("StartUpTime", 11000);
        d->setProperty("InterStimInterval", 800);
        d->setProperty("DelayBeforeResponse", 4800);
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    QStringList watchDemo(qint64 ms) {
        return watch(ms, [this] { return litSquares(); },
                     QStringLiteral("PlayFile: |StopPlay Active|ShowHand|HideHand|ClickHand|MoveHand"),
                     [this] { return finishedAt >= 0; });
    }
    qint64 finishedAt = -1;
};

TEST_F(SovmDemonstration, SquaresNarrationAndTheHandInStep) {
    start(makeDemo());
    // Squares a and h; n2 when h goes out; at the beep n2 would be stopped (it is over here);
    // n3 a second later; three seconds after that the hand comes from below the left edge to
    // the top-right corners of squares a and h and presses each for 500 ms, then leaves to the
    // right. The closing n4 waits for n3 (until 24000) and the clicks; the step ends when n4
    // is over and the hand has gone.
    EXPECT_EQ(watchDemo(60000), QStringList({"11000 +a lit", "11200 -a lit", "12000 +h lit", "12200 PlayFile: \"n2.wav\".",
                                             "12200 -h lit", "17000 PlayFile: \"Beep.wav\".", "18000 PlayFile: \"n3.wav\".",
                                             "21000 ShowHand", "21000 MoveHandToSpot to (a) at 265, 252", "22175 ClickHand",
                                             "22175 MoveHandFinished Execute", "22675 MoveHandToSpot to (h) at 764, 214",
                                             "23450 ClickHand", "23450 MoveHandFinished Execute", "23950 MoveHand to 1078, 384.",
                                             "24000 PlayFile: \"n4.wav\".", "24525 HideHand", "24525 MoveHandFinished Execute"}));
    EXPECT_EQ(finishedAt, 27000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(SovmDemonstration, TouchesDoNothing) {
    start(makeDemo());
    advance(11100);
    touch(square(QLatin1Char('e')));
    advance(7000);
    touch(square(QLatin1Char('e')));
    EXPECT_EQ(host().GetSpotResponse(), QString());
    EXPECT_EQ(beeps(), 1);
}

TEST_F(SovmDemonstration, TheShortVersionEndsWithItsNarrationEvenALongOne) {
    // "Wait1" outlasts the 4.8 s before the beep; the step still hears its end.
    writeSilentWav(dataPath(QStringLiteral("Sounds/Wait1.wav")), 9000);
    start(makeDemo(true));
    const QStringList seen = watchDemo(60000);
    EXPECT_EQ(seen, QStringList({"11000 +a lit", "11200 -a lit", "12000 +h lit", "12200 PlayFile: \"Sounds\\Wait1.wav\".",
                                 "12200 -h lit"}));
    EXPECT_EQ(finishedAt, 21200);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(SovmDemonstration, StopTakesTheHandAwayAndEndsEverything) {
    TQSovmDemo* d = makeDemo();
    start(d);
    expectStopEndsTheDemonstration(d);
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
