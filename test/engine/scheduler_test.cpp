// The two schedulers: virtual time's exact order, and the real one on Qt's event loop never
// firing early.

#include "engine/qtscheduler.h"
#include "engine/virtualscheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(VirtualScheduler, OrdersByDueTimeThenCreationAndRunsPostedCallsFirst) {
    VirtualScheduler s;
    QStringList order;
    s.start(10, [&] { order << QStringLiteral("b@") + QString::number(s.nowMs()); }, false);
    s.start(5, [&] { order << QStringLiteral("a@") + QString::number(s.nowMs()); }, false);
    s.start(10, [&] { order << QStringLiteral("c@") + QString::number(s.nowMs()); }, false);
    s.start(0, [&] {
        order << QStringLiteral("zero");
        s.post([&] { order << QStringLiteral("posted"); });
    }, false);
    s.advance(10);
    EXPECT_EQ(order, QStringList({"zero", "posted", "a@5", "b@10", "c@10"}));
    EXPECT_EQ(s.nowMs(), 10);
    EXPECT_EQ(s.wallClock(), QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0, 10)));
}

TEST(VirtualScheduler, RepeatingTimersIntervalChangesAndKills) {
    VirtualScheduler s;
    QList<qint64> ticks;
    TimerId id = 0;
    id = s.start(100, [&] {
        ticks << s.nowMs();
        if (ticks.size() == 2) s.setInterval(id, 30);
        if (ticks.size() == 4) s.kill(id);
    }, true);
    s.advance(1000);
    EXPECT_EQ(ticks, QList<qint64>({100, 200, 230, 260}));
    EXPECT_FALSE(s.isActive(id));
    EXPECT_TRUE(s.idle());
}

TEST(QtScheduler, OneShotTimersNeverFireEarlyAndKilledOnesNeverFire) {
    QtScheduler s;
    QEventLoop loop;
    QList<qint64> lateness;
    bool killedFired = false;
    const TimerId doomed = s.start(5, [&] { killedFired = true; }, false);
    s.kill(doomed);
    int remaining = 20;
    for (int i = 0; i < 20; ++i) {
        const int ms = 1 + i * 2;
        const qint64 startedUs = s.now();
        s.start(ms, [&, ms, startedUs] {
            lateness << s.now() - startedUs - qint64(ms) * 1000;
            if (--remaining == 0) loop.quit();
        }, false);
    }
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(lateness.size(), 20);
    for (qint64 l : lateness) EXPECT_GE(l, 0) << "a timer fired " << -l << " µs early";
    EXPECT_FALSE(killedFired);
    EXPECT_FALSE(s.isActive(doomed));
}

// A repeating timer keeps its period, takes a new interval from inside its own handler and
// may kill itself there; a zero-millisecond timer still fires.
TEST(QtScheduler, RepeatingTimersChangeIntervalAndStopFromTheirOwnHandler) {
    QtScheduler s;
    QEventLoop loop;
    QList<qint64> ticksUs;
    bool zeroFired = false;
    s.start(0, [&] { zeroFired = true; }, false);
    TimerId id = 0;
    const qint64 startedUs = s.now();
    qint64 changedUs = 0;
    id = s.start(10, [&] {
        ticksUs << s.now() - startedUs;
        if (ticksUs.size() == 3) {
            changedUs = s.now() - startedUs;
            s.setInterval(id, 30);
        }
        if (ticksUs.size() == 5) {
            s.kill(id);
            s.start(60, [&] { loop.quit(); }, false);  // time for a stray sixth tick to show
        }
    }, true);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(zeroFired);
    ASSERT_EQ(ticksUs.size(), 5);
    EXPECT_FALSE(s.isActive(id));
    for (int i = 0; i < 3; ++i) EXPECT_GE(ticksUs[i], (i + 1) * 10000) << "tick " << i << " came early";
    EXPECT_GE(ticksUs[3] - changedUs, 30000) << "the new interval counts from the change";
    EXPECT_GE(ticksUs[4] - changedUs, 60000);
}

TEST(QtScheduler, PostedCallsRunAfterTheCurrentHandler) {
    QtScheduler s;
    QStringList order;
    s.post([&] { order << QStringLiteral("posted"); });
    order << QStringLiteral("caller");
    QCoreApplication::processEvents();
    EXPECT_EQ(order, QStringList({"caller", "posted"}));
}

// The self-check: a timer that comes due while the interface thread is busy for 30 ms is
// reported late by about that much, with the moment it happened; on-time ones are counted
// too; a report starts afresh, and none is given while nothing has fired. Virtual time,
// always exact, never reports.
TEST(QtScheduler, ReportsHowLateItsTimersFired) {
    QtScheduler s;
    EXPECT_FALSE(s.takeTimingReport());
    QEventLoop loop;
    int fired = 0;
    const QDateTime before = QDateTime::currentDateTime();
    s.start(2, [&] { ++fired; }, false);
    s.start(60, [&] {
        ++fired;
        loop.quit();
    }, false);
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 30) {
    }
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(fired, 2);
    const std::optional<TimingReport> r = s.takeTimingReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fired, 2);
    EXPECT_GE(r->late, 1);
    EXPECT_GE(r->worstUs, 27000) << "the 2 ms timer could only run after 30 ms";
    EXPECT_LT(r->worstUs, 5000000);
    EXPECT_GE(r->worstAt, before);
    EXPECT_LE(r->worstAt, QDateTime::currentDateTime());
#ifdef Q_OS_LINUX
    EXPECT_GE(r->heldOffUs, 0) << "the kernel says how long the thread waited for a processor";
#endif
    EXPECT_FALSE(s.takeTimingReport()) << "nothing has fired since the last report";

    VirtualScheduler v;
    v.start(2, [] {}, false);
    v.advance(10);
    EXPECT_FALSE(v.takeTimingReport());
}

// Steps and tasks take all time from the scheduler: no timers, clocks or sleeps of their own.
// A hold: nothing fires or runs while it lasts, the battery's clock stands still, and each
// timer then fires as long after the resume as it had left at the hold; the wall clock counts on.
TEST(VirtualScheduler, AHoldStopsTimersPostsAndTheClock) {
    VirtualScheduler s;
    QStringList order;
    s.start(300, [&] { order << QStringLiteral("once@%1").arg(s.nowMs()); }, false);
    s.start(200, [&] { order << QStringLiteral("tick@%1").arg(s.nowMs()); }, true);
    s.advance(100);
    s.hold();
    s.post([&] { order << QStringLiteral("posted@%1").arg(s.nowMs()); });
    s.hold();  // holds nest
    s.advance(5000);
    s.resume();
    s.advance(1000);
    EXPECT_TRUE(order.isEmpty()) << order.join(' ').toStdString();
    EXPECT_EQ(s.nowMs(), 100);
    EXPECT_EQ(s.heldUs(), 6000 * 1000);
    s.resume();
    EXPECT_FALSE(s.held());
    s.advance(400);
    EXPECT_EQ(order, QStringList({"posted@100", "tick@200", "once@300", "tick@400"}));
    EXPECT_EQ(s.wallClock(), QDateTime(QDate(2026, 1, 5), QTime(9, 0, 6, 500)));
}

TEST(QtScheduler, AHoldStopsTimersAndTheClockUntilTheResume) {
    QtScheduler s;
    QElapsedTimer real;
    real.start();
    qint64 firedReal = -1, firedClock = -1, postedReal = -1;
    s.start(200, [&] {
        firedReal = real.elapsed();
        firedClock = s.nowMs();
    }, false);
    QEventLoop loop;
    QTimer::singleShot(50, [&] {
        s.hold();
        s.post([&] { postedReal = real.elapsed(); });
    });
    QTimer::singleShot(450, [&] { s.resume(); });
    QTimer::singleShot(900, &loop, &QEventLoop::quit);
    loop.exec();
    // Held from 50 to 450 ms: the 200 ms timer fires 400 ms late on the real clock, on time on
    // the battery's, and the call posted during the hold runs at the resume.
    EXPECT_GE(firedReal, 600);
    EXPECT_LT(firedReal, 800);
    EXPECT_GE(firedClock, 200);
    EXPECT_LT(firedClock, 300);
    EXPECT_GE(postedReal, 450);
    EXPECT_LT(postedReal, 600);
    EXPECT_GE(s.heldUs(), 390 * 1000);
}

TEST(TimeSources, StepCodeUsesOnlyTheScheduler) {
    const QRegularExpression forbidden(QStringLiteral(
        R"(\bQTimer\b|QDateTime::currentDateTime|QTime::currentTime|std::chrono::\w+::now|\bsleep\s*\(|usleep|QThread::\w*sleep)"));
    QStringList offenders;
    for (const char* folder : {"src/engine", "src/tasks"}) {
        QDirIterator it(QStringLiteral(TESSIVOLTA_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("qtscheduler."))) continue;  // the real clock lives here
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            int line = 0;
            for (const QString& text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                ++line;
                if (forbidden.match(text).hasMatch()) offenders << QStringLiteral("%1:%2").arg(path).arg(line);
            }
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
