// Circle linking: the trail's time, errors and per-attempt statistics of the scored step, its
// time-out, and the demonstration's hand, also on a board with fewer circles than it expects.

#include "support/hostfixture.h"

#include "engine/infoscreens.h"
#include "tasks/sat/sat.h"
#include "tasks/sat/satdemo.h"

#include <QRegularExpression>

namespace {

class CircleLinking : public HostTest {
protected:
    void SetUp() override {
        form();
        host().StartSession();
    }
    void run(TQFrameBase* step) {
        host().GoToFrame(step, Handler(step, [this](QObject*) { finishedAt.push_back(clock().nowMs() - t0); }));
        t0 = clock().nowMs();
        start(step);
    }
    void at(qint64 ms) { clock().runUntil(t0 + ms); }
    // A touch on circle i of the board (its centre), at `ms`.
    void touchCircle(int i, qint64 ms) {
        at(ms);
        touch(QPoint(screen().trail.CircleX(i), screen().trail.CircleY(i)));
    }
    TQSAT* makeTest(int timeout) {
        auto* t = add<TQSAT>(QStringLiteral("SATprac"));
        // The stored lines end in a tab after y; a line without two commas is no circle.
        t->setProperty("Sequence", QStringList{"1,20,20\t", "A,50,50\t", "no circle here", "2,80,20\t", "B,50,80\t"});
        t->setProperty("Timeout", timeout);
        return t;
    }
    qint64 t0 = 0;
    std::vector<qint64> finishedAt;
};

QStringList stats(const QString& prefix, const QString& count, const QString& avg, const QString& sd, const QString& min,
                  const QString& max) {
    return {prefix + "Count=" + count, prefix + "AvgRsp=" + avg, prefix + "StdRsp=" + sd, prefix + "MinRsp=" + min,
            prefix + "MaxRsp=" + max};
}
QStringList none(const QString& prefix) { return stats(prefix, "0", "N/A", "N/A", "N/A", "N/A"); }

TEST_F(CircleLinking, TimesErrorsAndLinksGroupedByTheTriesBeforeThem) {
    run(makeTest(20000));
    EXPECT_EQ(screen().trail.circleCount(), 4);
    EXPECT_EQ(screen().trail.CircleX(3), 512);
    EXPECT_EQ(screen().trail.CircleY(3), 614);
    touchCircle(0, 1000);  // linked; the first event is not timed
    touchCircle(2, 2000);  // out of turn: an error at the first try, 1000 after the link
    at(2500);
    touch(QPoint(900, 700));  // far from every circle: also an error, the second try
    touchCircle(0, 3100);  // already linked: the third
    touchCircle(3, 3300);  // the fourth ...
    touchCircle(3, 3400);  // ... and the fifth go under the fourth try
    touchCircle(1, 4000);  // linked after four errors
    touchCircle(2, 5000);  // linked at the first try
    EXPECT_EQ(screen().trail.linkedCount(), 3);
    touchCircle(3, 5750);  // the last: the trail is complete
    EXPECT_EQ(log().filter(QStringLiteral("PlayFile: \"Wrong.wav\".")).size(), 5);
    const QStringList expected = QStringList{"TimeElapsed=5750", "Errors=5"} + stats("Attempt1Cor", "1", "1000", "N/A", "1000", "1000") +
                                 stats("Attempt1Err", "1", "1000", "N/A", "1000", "1000") + none("Attempt2Cor") +
                                 stats("Attempt2Err", "1", "500", "N/A", "500", "500") + none("Attempt3Cor") +
                                 stats("Attempt3Err", "1", "600", "N/A", "600", "600") +
                                 stats("Attempt4Cor", "1", "600", "N/A", "600", "600") +
                                 stats("Attempt4Err", "2", "150", "70", "100", "200") + QStringList{"Timeout=no"};
    EXPECT_EQ(resultsOf(QStringLiteral("SATprac")), expected);
    EXPECT_EQ(host().tally().TallyTrials, 2);
    EXPECT_EQ(host().tally().TallyCorrect, 2);
    // The completed trail stays for 1.5 s; touches meanwhile are no errors.
    touchCircle(0, 6000);
    at(7249);
    EXPECT_TRUE(finishedAt.empty());
    at(7250);
    EXPECT_EQ(finishedAt, std::vector<qint64>{7250});
    EXPECT_EQ(results().size(), expected.size());
}

TEST_F(CircleLinking, TimeOutWithNoTouchesWritesEmptyStatistics) {
    TQSAT* t = makeTest(3000);
    auto* next = add<TQInfo>(QStringLiteral("AfterSAT"));
    auto* transit = add<TQTransit>(QStringLiteral("TrSAT"));
    transit->setNextFrame(next);
    t->setAfterTimeout(transit);
    run(t);
    at(2999);
    EXPECT_TRUE(results().isEmpty());
    at(3000);
    QStringList expected{"TimeElapsed=3000", "Errors=0"};
    for (int k = 1; k <= 4; ++k) expected << none(QStringLiteral("Attempt%1Cor").arg(k)) << none(QStringLiteral("Attempt%1Err").arg(k));
    expected << "Timeout=yes";
    EXPECT_EQ(resultsOf(QStringLiteral("SATprac")), expected);
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
    EXPECT_EQ(host().currentFrame(), next);  // through AfterTimeout
    touchCircle(2, 3500);
    EXPECT_EQ(resultsOf(QStringLiteral("SATprac")).size(), expected.size());
}

TEST_F(CircleLinking, StopClearsTheTrailsHandlersAndTheTimer) {
    TQSAT* t = makeTest(3000);
    run(t);
    touchCircle(0, 500);
    t->Stop();
    at(10000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_TRUE(finishedAt.empty());
}

class LinkingDemo : public CircleLinking {
protected:
    TQSATdemo* makeDemo(int circles, bool shortDemo = false) {
        for (int i = 1; i <= 6; ++i) writeSilentWav(dataPath(QStringLiteral("s%1.wav").arg(i)), 1000 * i);
        auto* d = add<TQSATdemo>(QStringLiteral("SATdemo"));
        QStringList lines;
        for (int i = 0; i < circles; ++i) lines << QStringLiteral("%1,%2,%3\t").arg(i + 1).arg(10 + 9 * i).arg(i % 2 ? 30 : 60);
        d->setProperty("Sequence", lines);
        d->setProperty("ShortDemo", shortDemo);
        d->setProperty("SoundFile", QStringLiteral("s1.wav"));
        for (int i = 2; i <= 6; ++i) d->setProperty(QStringLiteral("SoundFile%1").arg(i).toLatin1(), QStringLiteral("s%1.wav").arg(i));
        return d;
    }
    QStringList pointedAt() {
        QStringList out;
        for (const QString& l : log()) {
            const auto m = QRegularExpression(QStringLiteral("^MoveHandToCircle #(\\d+) ")).match(l);
            if (m.hasMatch()) out << m.captured(1);
        }
        return out;
    }
};

TEST_F(LinkingDemo, HandLinksSixMakesAnErrorThenLinksTwoMore) {
    run(makeDemo(9));
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    EXPECT_EQ(pointedAt(), QStringList({"0", "1", "2", "3", "4", "5", "7", "6", "7"}));
    EXPECT_EQ(screen().trail.linkedCount(), 8);
    EXPECT_EQ(log().filter(QStringLiteral("PlayFile: \"Wrong.wav\".")).size(), 1);
    const QStringList played = log().filter(QRegularExpression(QStringLiteral("^PlayFile: \"s\\d.wav\"")));
    EXPECT_EQ(played, QStringList({"PlayFile: \"s1.wav\".", "PlayFile: \"s2.wav\".", "PlayFile: \"s3.wav\".", "PlayFile: \"s4.wav\".",
                                   "PlayFile: \"s5.wav\".", "PlayFile: \"s6.wav\"."}));
    EXPECT_GE(finishedAt.front(), 1000 + 2000 + 3000 + 4000 + 5000 + 6000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(LinkingDemo, TheTrailIgnoresTouchesDuringTheDemonstration) {
    run(makeDemo(9));
    at(500);
    touch(QPoint(screen().trail.CircleX(0), screen().trail.CircleY(0)));
    EXPECT_EQ(screen().trail.linkedCount(), 0);
}

TEST_F(LinkingDemo, CopesWithFewerCirclesThanItPointsAt) {
    run(makeDemo(3));
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    // Only circles that exist: the three linked in turn, the first as the circle out of turn.
    EXPECT_EQ(pointedAt(), QStringList({"0", "1", "2", "0"}));
    EXPECT_EQ(screen().trail.linkedCount(), 3);
    EXPECT_FALSE(screen().sprite.IsShown());
}

TEST_F(LinkingDemo, ShortDemoEndsWithTheLinkingNarration) {
    run(makeDemo(9, true));
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    const int lines = log().size();
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"s4.wav\".")));
    EXPECT_FALSE(screen().sprite.IsShown());
    at(finishedAt.front() + 60000);
    EXPECT_EQ(log().size(), lines);  // the hand's chain ended with the step
}

}  // namespace
