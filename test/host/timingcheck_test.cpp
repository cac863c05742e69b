// The session log's timing self-check: the line's wording, and the station's host on the real
// scheduler writing one line for a step whose timer came late, naming that step.
#include "engine/qtscheduler.h"
#include "engine/responseclock.h"
#include "host/fakemedia.h"
#include "host/mulbase.h"
#include "host/recordingplatform.h"
#include "host/scripteddialogs.h"
#include "host/timingcheck.h"
#include "support/hostfixture.h"
#include "support/probestep.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TimingCheck, LineSaysHowManyTimersWereLateTheWorstAndWhen) {
    TimingReport late;
    late.fired = 212;
    late.late = 3;
    // 14 237 µs shows as 14.2 ms and 85 040 µs held off as 85.0 ms. The late count is given
    // against the 2.0 ms threshold named in the line.
    late.worstUs = 14'237;
    late.worstAt = QDateTime(QDate(2026, 1, 5), QTime(9, 3, 12, 345));
    late.heldOffUs = 85'040;
    EXPECT_EQ(timingCheckLine(QStringLiteral("VDSprac"), late),
              QStringLiteral("Timing of \"VDSprac\": 212 timers, 3 more than 2.0 ms late, the worst 14.2 ms late at "
                             "09:03:12.345; the interface thread waited 85.0 ms for a processor."));
    // With no late timers the line says "none", uses the singular "timer" for one, and puts the
    // worst, 420 µs shown as 0.4 ms, in brackets with no time.
    TimingReport punctual;
    punctual.fired = 1;
    punctual.worstUs = 420;
    EXPECT_EQ(timingCheckLine(QStringLiteral("VDStitle"), punctual),
              QStringLiteral("Timing of \"VDStitle\": 1 timer, none more than 2.0 ms late (the worst 0.4 ms)."));
}

TEST(TimingCheck, LineEndsWithHowLongTheStimuliTookToReachTheScreen) {
    TimingReport r;
    r.fired = 40;
    r.worstUs = 1'260;
    r.heldOffUs = 3'000;
    // 0.1 ms to 20.0 ms, shuffled: the median is the 100th, the 99th percentile the 198th.
    std::vector<qint64> lags;
    // Since 7 and 200 share no factor, (i*7)%200+1 for i = 0..199 takes each value 1..200 exactly
    // once, so the lags run from 0.1 ms to 20.0 ms in 0.1 ms steps, out of order.
    for (int i = 0; i < 200; ++i) lags.push_back(qint64((i * 7) % 200 + 1) * 100);
    // Sorted, the 100th lag is 10.0 ms, the 198th is 19.8 ms and the largest is 20.0 ms.
    EXPECT_EQ(timingCheckLine(QStringLiteral("CRT"), r, lags),
              QStringLiteral("Timing of \"CRT\": 40 timers, none more than 2.0 ms late (the worst 1.3 ms); the interface "
                             "thread waited 3.0 ms for a processor; 200 stimuli on screen 10.0 ms (median), 19.8 ms (p99), "
                             "at most 20.0 ms after they were shown."));
    // A single lag of 4 260 µs gives 4.3 ms for median, p99 and maximum, with "stimulus" and "it
    // was" in the singular.
    EXPECT_EQ(timingCheckLine(QStringLiteral("CRT"), r, {4'260}),
              QStringLiteral("Timing of \"CRT\": 40 timers, none more than 2.0 ms late (the worst 1.3 ms); the interface "
                             "thread waited 3.0 ms for a processor; 1 stimulus on screen 4.3 ms (median), 4.3 ms (p99), "
                             "at most 4.3 ms after it was shown."));
}

TEST(TimingCheck, StationHostLogsTheEndingStepsTimers) {
    // The real Qt scheduler is used, so a timer can come late in wall time.
    QtScheduler scheduler;
    FakeMedia media(scheduler);
    ScriptedDialogs dialogs;
    RecordingPlatform platform;
    MulBase host(plainServices(scheduler, media, dialogs, platform));
    QStringList lines;
    // Every line the session log writes is collected, so the timing line and the step lines can be
    // found and put in order.
    host.sessionLog().onLine = [&lines](const QString& line) { lines << line; };
    QObject owner;
    ProbeStep first(&owner), second(&owner);
    first.setObjectName(QStringLiteral("First"));
    second.setObjectName(QStringLiteral("Second"));

    // Timers that fire while "First" is the current step are counted for it.
    host.GoToFrame(&first, Handler());
    // A stimulus the step showed, on the screen with the next frame.
    host.stimulusOnsets().setFrameReporter([] {});
    host.SetInstruction(QStringLiteral("Touch"));
    ResponseClock rt;
    rt.start(&host);
    // The stimulus is reported on screen at once, so the timing line has one on-screen lag.
    host.stimulusOnsets().frameOnScreen(host.stimulusOnsets().frameBegun(), scheduler.now());
    QEventLoop loop;
    // A 1 ms timer ends the loop. The 20 ms busy wait below keeps the event loop from running it,
    // so it fires about 19 ms late, well past 2.0 ms.
    scheduler.start(1, [&] { loop.quit(); }, false);
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 20) {
    }
    // If the timer never fired, the loop still ends after 5 s instead of hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // Going to the next step ends "First", which writes its timing line.
    host.GoToFrame(&second, Handler());

    const QStringList timing = lines.filter(QStringLiteral("Timing of"));
    // Exactly one timing line is expected. On failure every collected line is printed.
    ASSERT_EQ(timing.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(timing[0].contains(QStringLiteral("Timing of \"First\": 1 timer, 1 more than 2.0 ms late, the worst ")))
        << timing[0].toStdString();
    EXPECT_TRUE(timing[0].contains(QStringLiteral("; 1 stimulus on screen "))) << timing[0].toStdString();
    // Written before the next step's own line.
    EXPECT_LT(lines.indexOf(timing[0]), lines.indexOf(QRegularExpression(QStringLiteral(".*Go to frame: \"Second\".*"))));
}

}  // namespace
