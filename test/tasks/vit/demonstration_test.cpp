// The word interference demonstration: the example, the hand tapping the right button while
// the second narration plays, and the end when both are over.

#include "vitfixture.h"

#include "tasks/vit/vitdemo.h"

namespace {

class VitDemonstration : public VitTest {
protected:
    TQVITdemo* makeDemo(VITAnswer::Answer answer, int secondNarrationMs) {
        writeNarrations({2000, secondNarrationMs});
        auto* d = add<TQVITdemo>(QStringLiteral("VIT1demo"));
        d->setProperty("Example", QStringLiteral("blue-yellow"));
        d->setProperty("CorrectAnswer", QVariant::fromValue(answer));
        d->setProperty("SoundFile", QStringLiteral("n1.wav"));
        d->setProperty("SoundFile2", QStringLiteral("n2.wav"));
        host().GoToFrame(d, Handler(d, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return d;
    }
    QStringList watchDemo() {
        return watch(60000, nullptr, QStringLiteral("PlayFile: |ShowHand|HideHand|ClickHand|MoveHand to"),
                     [this] { return finishedAt >= 0; });
    }
    qint64 finishedAt = -1;
};

TEST_F(VitDemonstration, TheHandTapsTheWordOrTheInk) {
    // On the default row (20 .. 80) the hand presses one unit into button a:
    // x = ((14 - 4a) * 20 + (4a + 1) * 80) / 15, y = 65; the fingertip is 48 pixels right of
    // the picture's corner. Yellow (a = 1): x = 40; blue (a = 3): x = 72.
    struct Case {
        VITAnswer::Answer answer;
        const char* glide;
    };
    for (const Case& c : {Case{VITAnswer::Text, "MoveHand to 361, 499."}, Case{VITAnswer::Color, "MoveHand to 689, 499."}}) {
        finishedAt = -1;
        TQVITdemo* d = makeDemo(c.answer, 1000);
        const qint64 t0 = clock().nowMs();
        start(d);
        EXPECT_EQ(wordShown(), QStringLiteral("yellow in clBlue"));
        const QStringList seen = watchDemo();
        ASSERT_GE(seen.size(), 4) << seen.join('\n').toStdString();
        EXPECT_EQ(seen.mid(0, 3), QStringList({"2000 ShowHand", "2000 PlayFile: \"n2.wav\".", QStringLiteral("2000 %1").arg(c.glide)}));
        EXPECT_EQ(seen.filter(QStringLiteral("ClickHand")).size(), 1);
        EXPECT_EQ(seen.last().section(' ', 1), QStringLiteral("HideHand"));
        // The narration is shorter than the hand's way: the step ends with the hand.
        EXPECT_EQ(finishedAt - t0, seen.last().section(' ', 0, 0).toLongLong());
        delete d;
    }
}

TEST_F(VitDemonstration, ALongNarrationIsWaitedForAndTheButtonsRecordNothing) {
    start(makeDemo(VITAnswer::Text, 15000));
    touch(screen().buttons[1].bounds.center());
    watchDemo();
    EXPECT_EQ(finishedAt, 2000 + 15000);  // the opening narration, then the second one
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(host().tally().TallyTrials, 0);
    EXPECT_FALSE(screen().sprite.IsShown());
}

TEST_F(VitDemonstration, StopTakesTheHandAway) {
    TQVITdemo* d = makeDemo(VITAnswer::Text, 15000);
    start(d);
    expectStopEndsTheDemonstration(d);
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
