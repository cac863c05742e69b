// The word recognition demonstration: the item is shown inert, the hand presses the right
// answer when both it and the narration have arrived, and the short version stops after
// the opening narration.

#include "choicefixture.h"

#include "tasks/choice/choicedemo.h"

namespace {

class ChoiceDemonstration : public ChoiceTest {
protected:
    TQChoiceDemo* makeDemo(const QString& sound2, bool shortDemo = false) {
        writeSilentWav(dataPath(QStringLiteral("stw1.wav")), 1000);
        writeSilentWav(dataPath(QStringLiteral("stw2.wav")), 3000);
        writeSilentWav(dataPath(QStringLiteral("stw3.wav")), 2000);
        auto* d = make<TQChoiceDemo>(QStringLiteral("STWdemo"), {{"DemoQuestion", QStringLiteral(";bread;glot")},
                                                                  {"DemoAnswer", 2},
                                                                  {"SoundFile", QStringLiteral("stw1.wav")},
                                                                  {"SoundFile2", sound2},
                                                                  {"SoundFile3", QStringLiteral("stw3.wav")},
                                                                  {"ShortDemo", shortDemo}});
        d->buttonsArea()->setTop(45);
        d->buttonsArea()->setHeight(10);
        return d;
    }
};

TEST_F(ChoiceDemonstration, TheHandPressesTheAnswerOnceItAndTheNarrationHaveArrived) {
    struct Case {
        const char* what;
        QString sound2;
        bool handLater;
    };
    for (const Case& c : {Case{"narration the later", QStringLiteral("stw2.wav"), false}, Case{"hand the later", QString(), true}}) {
        SCOPED_TRACE(c.what);
        TQChoiceDemo* d = makeDemo(c.sound2);
        const qint64 t0 = clock().nowMs();
        takeLog();
        finishedAt = -1;
        start(d);
        EXPECT_FALSE(answerable(1));
        EXPECT_EQ(option(2), QStringLiteral("glot"));
        ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }, 20000));
        const QStringList lines = takeLog();
        // Option 2 of two over 5..95 % has its centre at 77 % across, 50 % down; the fingertip
        // is 48 pixels right of the picture's corner.
        EXPECT_TRUE(lines.contains(QStringLiteral("MoveHand to 740, 384."))) << ::testing::PrintToString(lines);
        const int click = int(lines.indexOf(QStringLiteral("ClickHand")));
        ASSERT_GT(click, 0);
        // The press comes straight from the later of the two (a glide's end is logged after
        // what it calls).
        if (c.handLater)
            EXPECT_EQ(lines.value(click + 1), QStringLiteral("MoveHandFinished Execute"));
        else
            EXPECT_EQ(lines[click - 1], QStringLiteral("PlayFileNotify Execute"));
        EXPECT_EQ(lines.count(QStringLiteral("ClickHand")), 1);
        EXPECT_TRUE(lines.mid(click).contains(QStringLiteral("MoveHand to -48, 768.")));
        // The closing narration (2 s) starts after the 500 ms press and ends the step.
        EXPECT_GE(finishedAt - t0, 1000 + 500 + 2000 + (c.sound2.isEmpty() ? 0 : 3000));
        EXPECT_FALSE(screen().sprite.IsShown());
        EXPECT_TRUE(results().isEmpty());
        delete d;
    }
}

TEST_F(ChoiceDemonstration, TheShortDemoEndsWithTheOpeningNarration) {
    start(makeDemo(QStringLiteral("stw2.wav"), true));
    advance(2000);
    EXPECT_EQ(finishedAt, 1000);
    EXPECT_FALSE(log().contains(QStringLiteral("ShowHand")));
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"stw2.wav\".")));
}

TEST_F(ChoiceDemonstration, StopTakesTheHandAwayAndNothingFollows) {
    TQChoiceDemo* d = makeDemo(QStringLiteral("stw2.wav"));
    start(d);
    advance(1500);
    ASSERT_TRUE(screen().sprite.IsShown());
    d->Stop();
    const qsizetype lines = log().size();
    advance(20000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_EQ(log().size(), lines);
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
