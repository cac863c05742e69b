// The one-back demonstration: the narration one letter before the first target, the hand
// at every target, one closing narration, the short version, and a sequence without targets.

#include "workmemfixture.h"

#include "tasks/workmem/workmemdemo.h"

namespace {

class WorkMemDemonstration : public WorkMemTest {
protected:
    TQWorkMemDemo* makeDemo(const QString& sequence, bool shortDemo = false) {
        writeNarrations({5000, 2000, 4000});
        writeSilentWav(dataPath(QStringLiteral("Sounds/Wait1.wav")), 3000);
        auto* d = add<TQWorkMemDemo>(QStringLiteral("WMemDemo"));
        d->setProperty("Sequence", sequence);
        d->setProperty("ShortDemo", shortDemo);
        d->setProperty("SoundFile", QStringLiteral("n1.wav"));
        d->setProperty("SoundFile2", QStringLiteral("n2.wav"));
        d->setProperty("SoundFile3", QStringLiteral("n3.wav"));
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    QStringList watchDemo() {
        return watch(120000, nullptr, QStringLiteral("PlayFile: |ShowHand|HideHand|ClickHand|MoveHand to"),
                     [this] { return finishedAt >= 0; });
    }
    qint64 finishedAt = -1;
};

TEST_F(WorkMemDemonstration, NarrationBeforeTheFirstTargetTheHandAtEachAndOneClosing) {
    // Targets: letter 6 (at 14000) and letter 9 (at 22400). The spot's middle is (50, 75).
    start(makeDemo(QStringLiteral("BCGDBBCGGD")));
    EXPECT_EQ(watchDemo(), QStringList({"11200 PlayFile: \"n2.wav\".", "14000 ShowHand", "14000 MoveHand to 464, 576.",
                                        "14900 ClickHand", "15400 HideHand", "15400 PlayFile: \"n3.wav\".", "22400 ShowHand",
                                        "22400 MoveHand to 464, 576.", "23300 ClickHand", "23800 HideHand"}));
    // The end waits for the closing narration (until 19400) and the last letter (25200 + 200).
    EXPECT_EQ(finishedAt, 25400);
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(WorkMemDemonstration, TheShortVersionEndsAfterTheFirstTarget) {
    start(makeDemo(QStringLiteral("BCGDBBCGGD"), true));
    EXPECT_EQ(watchDemo(), QStringList({"11200 PlayFile: \"n2.wav\".", "14000 ShowHand", "14000 MoveHand to 464, 576.",
                                        "14900 ClickHand", "15400 HideHand", "15400 PlayFile: \"Sounds\\Wait1.wav\"."}));
    EXPECT_EQ(finishedAt, 18400);
    EXPECT_TRUE(letterShown().isEmpty());
    const int lines = log().size();
    advance(60000);
    EXPECT_EQ(log().size(), lines);  // the letters stopped with it
}

TEST_F(WorkMemDemonstration, WithoutATargetItEndsWithTheLetters) {
    start(makeDemo(QStringLiteral("BCGB")));
    EXPECT_EQ(watchDemo(), QStringList());
    EXPECT_EQ(finishedAt, 3 * 2800 + 200);
}

TEST_F(WorkMemDemonstration, StopTakesTheHandAway) {
    TQWorkMemDemo* d = makeDemo(QStringLiteral("BCGDBBCGGD"));
    start(d);
    expectStopEndsTheDemonstration(d);
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
