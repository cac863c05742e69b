// The tapping demonstrations: the hand's taps beside the narration, the clock that jumps on,
// the hand leaving, and that nothing the hand does is counted.

#include "tappingtest.h"

#include <QRegularExpression>

#include "tasks/tapping/fulltappdemo.h"
#include "tasks/tapping/tappdemo.h"
#include "tasks/tapping/trivialtappdemo.h"

namespace {

class TappingDemo : public TappingTest {
protected:
    void SetUp() override {
        form();
        // Silent narrations are named by their length in ms, so a test picks n1000, n2000 or n4000
        // by how long the sound should play.
        for (int ms : {1000, 2000, 4000}) writeSilentWav(dataPath(QStringLiteral("n%1.wav").arg(ms)), ms);
    }
    // Session-log lines with their times (ms after t0), "ms text".
    QStringList timedLog() const { return timed_; }
    void recordTimes() {
        // Keeps each log line with its time since t0, but only the part after the first tab, so a
        // whole line can be matched as "time text".
        host().sessionLog().onLine = [this](const QString& line) { timed_ << QStringLiteral("%1 %2").arg(clock().nowMs() - t0).arg(line.section(QLatin1Char('\t'), 1)); };
    }
    // Matches the whole text exactly, whatever its time; escaping the text makes its dots and
    // other characters match literally.
    int count(const QString& text) const { return int(timed_.filter(QRegularExpression(QStringLiteral("^\\d+ ") + QRegularExpression::escape(text) + "$")).size()); }
    QStringList timed_;
};

// Trace: n1000 ends at 1000, when the clock starts and the hand comes in; n4000 then runs to 5000,
// with the clock at 3 just before. At 5000 the clock jumps to 27 and reaches 30 at 8000; the
// closing n2000 follows, so the step ends at 10000 or later.
TEST_F(TappingDemo, HandTapsEverySecondUntilTheNarrationEndsThenLeaves) {
    auto* d = add<TQFullTappDemo>(QStringLiteral("TAP1demo"));
    d->setProperty("SoundFile", QStringLiteral("n1000.wav"));
    d->setProperty("sSoundFile2", QStringLiteral("n4000.wav"));
    d->setProperty("sSoundFile4", QStringLiteral("n2000.wav"));
    d->setProperty("Duration", 30000);
    d->setProperty("ClockText", QStringLiteral("30 seconds"));
    d->setProperty("Quota", 0);
    d->setProperty("Delay", 3000);
    d->setProperty("Interval", 1000);
    recordTimes();
    run(d);
    EXPECT_EQ(screen().clock.max(), 30);
    EXPECT_EQ(screen().clock.position(), 0);
    runUntil(1000);  // the opening narration ends: the clock starts, the hand comes in
    EXPECT_TRUE(timedLog().contains(QStringLiteral("1000 MoveHand to 464, 384.")));  // the circle's centre
    runUntil(4999);
    EXPECT_EQ(screen().clock.position(), 3);
    runUntil(5000);  // the second narration ends: the clock jumps to its last 3 seconds
    EXPECT_GE(screen().clock.position(), 27);
    EXPECT_LE(screen().clock.position(), 28);  // its own tick at 5000 may come after the jump
    runUntil(8000);
    EXPECT_EQ(screen().clock.position(), 30);
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    // Taps a second apart from the hand's arrival until the narration was over at 8000.
    QStringList taps = timedLog().filter(QStringLiteral(" ClickHand"));
    // Each tap must land exactly 1000 ms after the previous one, and the last between 7000 and
    // 8000.
    ASSERT_GE(taps.size(), 6);
    const qint64 first = taps.first().section(' ', 0, 0).toLongLong();
    for (int i = 0; i < taps.size(); ++i) EXPECT_EQ(taps[i].section(' ', 0, 0).toLongLong(), first + 1000 * i);
    EXPECT_LT(taps.last().section(' ', 0, 0).toLongLong(), 8000);
    EXPECT_GE(taps.last().section(' ', 0, 0).toLongLong(), 7000);
    EXPECT_EQ(count(QStringLiteral("MoveHand to -48, 768.")), 1);  // off to the bottom left
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_GE(finishedAt.front(), 8000 + 2000);  // the closing narration runs out
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

TEST_F(TappingDemo, WithAQuotaTheHandStopsAfterItsTapsAndWaitsForTheNarration) {
    auto* d = add<TQFullTappDemo>(QStringLiteral("TAP2demo"));
    d->setProperty("sSoundFile2", QStringLiteral("n4000.wav"));
    d->setProperty("Duration", -1);
    d->setProperty("Quota", 2);
    d->setProperty("Delay", 0);
    d->setProperty("Interval", 500);
    recordTimes();
    run(d);
    EXPECT_FALSE(screen().clock.isVisible());  // no clock without a Duration
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }));
    // Exactly two taps, while the step still waits out the 4000 ms narration.
    EXPECT_EQ(timedLog().filter(QStringLiteral(" ClickHand")).size(), 2);
    EXPECT_GE(finishedAt.front(), 4000);
}

TEST_F(TappingDemo, EmptySecondNarrationCountsAsDoneAtOnce) {
    auto* d = add<TQFullTappDemo>(QStringLiteral("TAPdemo"));
    d->setProperty("sSoundFile3", QStringLiteral("n4000.wav"));  // not played without sSoundFile2
    d->setProperty("Quota", 3);
    d->setProperty("Interval", 0);
    run(d);
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }, 20000));
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"n4000.wav\".")));
    EXPECT_EQ(log().filter(QStringLiteral("ClickHand")).size(), 3);
    // The clock never passes the seconds actually elapsed, so it did not jump.
    EXPECT_LE(screen().clock.position(), finishedAt.front() / 1000);  // no jump
}

TEST_F(TappingDemo, StopTakesTheHandAway) {
    auto* d = add<TQFullTappDemo>(QStringLiteral("TAPdemo"));
    d->setProperty("sSoundFile2", QStringLiteral("n4000.wav"));
    d->setProperty("Interval", 1000);
    run(d);
    runUntil(2000);
    EXPECT_TRUE(screen().sprite.IsShown());
    d->Stop();
    // After Stop the log stays unchanged for the next 58 s, and the step never reports finishing.
    const int lines = log().size();
    runUntil(60000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_TRUE(finishedAt.empty());
    EXPECT_EQ(log().size(), lines);
}

TEST_F(TappingDemo, OlderDemoTapsItsQuotaAtItsPaceThenLeaves) {
    auto* d = add<TQTappDemo>(QStringLiteral("TAP3demo"));
    d->setProperty("Duration", 0);
    d->setProperty("InitialDelay", 1000);
    d->setProperty("ClickQuota", 3);
    d->setProperty("TimeBetweenClicks", 1500);
    d->setProperty("ClickDuration", 400);
    recordTimes();
    run(d);
    EXPECT_TRUE(screen().sprite.IsShown());  // waiting just outside the corner
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }, 30000));
    const QStringList taps = timedLog().filter(QStringLiteral(" ClickHand"));
    ASSERT_EQ(taps.size(), 3);
    // With arrival A, taps come at A+800, A+2300 and A+3800, and the hand leaves 800 ms after the
    // last, at A+4600.
    const qint64 arrived = timedLog().filter(QStringLiteral("MoveHandFinished Execute")).first().section(' ', 0, 0).toLongLong();
    EXPECT_GT(arrived, 1000);  // the hand set off after the initial delay
    EXPECT_EQ(taps[0].section(' ', 0, 0).toLongLong(), arrived + 800);
    EXPECT_EQ(taps[1].section(' ', 0, 0).toLongLong(), arrived + 800 + 1500);
    EXPECT_EQ(taps[2].section(' ', 0, 0).toLongLong(), arrived + 800 + 3000);
    EXPECT_TRUE(timedLog().contains(QStringLiteral("%1 MoveHand to -48, 768.").arg(arrived + 800 + 3000 + 800)));
    EXPECT_FALSE(screen().sprite.IsShown());
}

TEST_F(TappingDemo, OlderDemoEndsAtItsDurationWhateverTheCount) {
    auto* d = add<TQTappDemo>(QStringLiteral("TAP3demo"));
    d->setProperty("Duration", 5000);
    d->setProperty("ClickQuota", 0);  // no limit
    recordTimes();
    run(d);
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }, 30000));
    EXPECT_TRUE(timedLog().contains(QStringLiteral("5000 MoveHand to -48, 768.")));
    // Taps until then, none after.
    const qsizetype taps = timedLog().filter(QStringLiteral(" ClickHand")).size();
    EXPECT_GT(taps, 3);
    // The pattern accepts only four-digit times that begin with 0 to 4, that is 1000 to 4999, so
    // every tap lies in that range and none comes at or after the 5000 ms leave.
    EXPECT_EQ(taps, timedLog().filter(QRegularExpression("^[0-4]\\d{3} ClickHand$")).size());
}

TEST_F(TappingDemo, OlderDemoWaitsForItsInstructionOnlyWhenThereIsOne) {
    auto* d = add<TQTappDemo>(QStringLiteral("TAP3demo"));
    d->setProperty("WaitTillSoundStops", true);
    d->setProperty("Duration", 0);
    d->setProperty("ClickQuota", 1);
    recordTimes();
    run(d);
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }, 30000));  // no instruction: the hand starts at once
    EXPECT_EQ(timedLog().filter(QStringLiteral(" ClickHand")).size(), 1);

    // `finishedAt` and the timed lines both keep growing, so they are cleared before the same step
    // runs again.
    timed_.clear();
    finishedAt.clear();
    d->setProperty("SoundFile", QStringLiteral("n2000.wav"));
    run(d);
    ASSERT_TRUE(waitUntil([this] { return !finishedAt.empty(); }, 30000));
    // With a 2000 ms instruction, the hand's first move waits for it to end.
    EXPECT_TRUE(timedLog().filter(QRegularExpression("^\\d+ MoveHand to ")).first().startsWith(QStringLiteral("2000 ")));
}

TEST_F(TappingDemo, TrivialDemoShowsTheCircleWhileTheInstructionPlays) {
    auto* d = add<TQTrivialTappDemo>(QStringLiteral("TAPtrivial"));
    d->setProperty("SoundFile", QStringLiteral("n2000.wav"));
    run(d);
    // The circle is shown but takes no taps, and the step ends exactly once, when the 2000 ms
    // instruction ends.
    EXPECT_TRUE(screen().redSpot.isVisible());
    EXPECT_FALSE(spotTakesTaps());
    runUntil(2000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{2000});
}

}  // namespace
