// The digit span demonstration and illustration: the narration chain, the hand tapping the
// example (backwards when reversed), the short version, and the illustration's keypad time.

#include "digitspan.h"

#include <QRegularExpression>

#include "tasks/digitspan/vdsdemo.h"
#include "tasks/digitspan/vdstool.h"

namespace {

class Demonstration : public DigitSpanTest {
protected:
    TQVDSdemo* makeDemo(bool reversed, bool shortDemo = false) {
        writeNarrations({1000, 2000, 3000, 4000, 5000});
        auto* d = add<TQVDSdemo>(QStringLiteral("RVDSdemo"));
        d->setProperty("ExampleSequence", QStringLiteral("194"));
        d->setProperty("Reversed", reversed);
        d->setProperty("ShortDemo", shortDemo);
        d->setProperty("SoundFile", QStringLiteral("n1.wav"));
        for (int i = 2; i <= 5; ++i) d->setProperty(QStringLiteral("SoundFile%1").arg(i).toLatin1(), QStringLiteral("n%1.wav").arg(i));
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    QStringList glides() { return log().filter(QRegularExpression(QStringLiteral("^MoveHand to "))); }
    qint64 finishedAt = -1;
};

TEST_F(Demonstration, ReversedHandTapsTheExampleBackwards) {
    start(makeDemo(true));
    advance(120000);
    // Keys 4, 9, 1 of the default pad have their centres at (35,55), (65,70), (35,40) percent;
    // the fingertip is 48 pixels right of the picture's corner. Then off to the bottom left.
    EXPECT_EQ(glides(), QStringList({"MoveHand to 310, 422.", "MoveHand to 617, 537.", "MoveHand to 310, 307.",
                                     "MoveHand to -48, 768."}));
    EXPECT_EQ(log().filter(QStringLiteral("ClickHand")).size(), 3);
    EXPECT_GT(finishedAt, 0);
    EXPECT_FALSE(screen().sprite.IsShown());
}

TEST_F(Demonstration, ForwardHandTapsInOrderAndTheNarrationChainsInOrder) {
    start(makeDemo(false));
    advance(120000);
    EXPECT_EQ(glides().mid(0, 3), QStringList({"MoveHand to 310, 307.", "MoveHand to 617, 537.", "MoveHand to 310, 422."}));
    const QStringList played = log().filter(QStringLiteral("PlayFile: "));
    EXPECT_EQ(played, QStringList({"PlayFile: \"n1.wav\".", "PlayFile: \"n2.wav\".", "PlayFile: \"n3.wav\".", "PlayFile: \"n4.wav\".",
                                   "PlayFile: \"n5.wav\"."}));
    // n1 (1 s), the example (3 s), n2 (2 s), n3 (3 s), then n4 (4 s) beside the hand, then n5 (5 s).
    const int showHand = log().indexOf(QStringLiteral("ShowHand"));
    EXPECT_EQ(log().indexOf(QStringLiteral("PlayFile: \"n4.wav\".")), showHand - 1);
    EXPECT_GT(log().indexOf(QStringLiteral("HideHand")), showHand);
    EXPECT_GE(finishedAt, 1000 + 3000 + 2000 + 3000 + 4000 + 5000);
}

TEST_F(Demonstration, TheExampleIsShownOnTheKeypadScreenItsKeysDoNothing) {
    TQVDSdemo* d = makeDemo(false);
    start(d);
    advance(1000);
    EXPECT_EQ(digitShown(), QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([this] { return keypadUp(); }));
    touch(screen().buttons[4].bounds.center());
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

TEST_F(Demonstration, ShortDemoEndsWithTheHandNarration) {
    start(makeDemo(false, true));
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    // n1, the example, n2, n3, then n4 ends the step: 1 + 3 + 2 + 3 + 4 seconds.
    EXPECT_EQ(finishedAt, 13000);
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"n5.wav\".")));
    EXPECT_FALSE(screen().sprite.IsShown());  // the hand leaves with the step
    const int lines = log().size();
    advance(60000);
    EXPECT_EQ(log().size(), lines);  // and nothing of the demonstration goes on after it
}

// However many characters of the example are no keys of the pad, the hand passes over them
// without the stack growing with each one.
TEST_F(Demonstration, AnExampleOfManyNonKeysIsPassedOverInOneGo) {
    TQVDSdemo* d = makeDemo(false);
    d->setProperty("ExampleSequence", QStringLiteral("1") + QString(200000, QLatin1Char('x')) + QStringLiteral("4"));
    d->setProperty("Interval", 1);
    start(d);
    advance(400000);
    EXPECT_EQ(glides().mid(0, 2), QStringList({"MoveHand to 310, 307.", "MoveHand to 310, 422."}));
    EXPECT_EQ(log().filter(QStringLiteral("ClickHand")).size(), 2);
    EXPECT_GT(finishedAt, 0);
}

TEST_F(Demonstration, StopTakesTheHandAway) {
    TQVDSdemo* d = makeDemo(true);
    start(d);
    expectStopEndsTheDemonstration(d);
    EXPECT_EQ(finishedAt, -1);
}

TEST_F(Demonstration, IllustrationShowsTheKeypadForItsDuration) {
    struct Case {
        int keypadDuration;
        QString example;
        qint64 endsAt;
        bool keypadShown;
    };
    for (const Case& c : {Case{2000, QStringLiteral("12"), 4000, true}, Case{-1, QStringLiteral("12"), 2000, false},
                          Case{1500, QString(), 1500, true}}) {
        auto* tool = add<TQVDStool>(QStringLiteral("VDSillustration"));
        tool->setProperty("KeypadDuration", c.keypadDuration);
        tool->setProperty("ExampleSequence", c.example);
        qint64 endedAt = -1;
        bool sawKeypad = false;
        host().GoToFrame(tool, Handler(tool, [&](QObject*) { endedAt = clock().nowMs(); }));
        const qint64 t0 = clock().nowMs();
        start(tool);
        while (endedAt < 0 && clock().nowMs() - t0 < 10000) {
            sawKeypad = sawKeypad || keypadUp();
            advance(10);
        }
        EXPECT_EQ(endedAt - t0, c.endsAt) << c.keypadDuration;
        EXPECT_EQ(sawKeypad, c.keypadShown) << c.keypadDuration;
        EXPECT_TRUE(results().isEmpty());
        delete tool;
    }
}

}  // namespace
