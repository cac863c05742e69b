// The session log's timing self-check: the line's wording, and the station's host on the real
// scheduler writing one line for a step whose timer came late, naming that step.
#include "engine/qtscheduler.h"
#include "host/fakemedia.h"
#include "host/mulbase.h"
#include "host/recordingplatform.h"
#include "host/scripteddialogs.h"
#include "host/timingcheck.h"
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
    late.worstUs = 14'237;
    late.worstAt = QDateTime(QDate(2026, 1, 5), QTime(9, 3, 12, 345));
    late.heldOffUs = 85'040;
    EXPECT_EQ(timingCheckLine(QStringLiteral("VDSprac"), late),
              QStringLiteral("Timing of \"VDSprac\": 212 timers, 3 more than 2.0 ms late, the worst 14.2 ms late at "
                             "09:03:12.345; the interface thread waited 85.0 ms for a processor."));
    TimingReport punctual;
    punctual.fired = 1;
    punctual.worstUs = 420;
    EXPECT_EQ(timingCheckLine(QStringLiteral("VDStitle"), punctual),
              QStringLiteral("Timing of \"VDStitle\": 1 timer, none more than 2.0 ms late (the worst 0.4 ms)."));
}

TEST(TimingCheck, StationHostLogsTheEndingStepsTimers) {
    QtScheduler scheduler;
    FakeMedia media(scheduler);
    ScriptedDialogs dialogs;
    RecordingPlatform platform;
    MulBase::Services s;
    s.scheduler = &scheduler;
    s.media = &media;
    s.dialogs = &dialogs;
    s.platform = &platform;
    s.resolveFile = [](const QString& name) { return name; };
    s.newFilePath = [](const QString& name) { return name; };
    MulBase host(s);
    QStringList lines;
    host.sessionLog().onLine = [&lines](const QString& line) { lines << line; };
    QObject owner;
    ProbeStep first(&owner), second(&owner);
    first.setObjectName(QStringLiteral("First"));
    second.setObjectName(QStringLiteral("Second"));

    host.GoToFrame(&first, Handler());
    QEventLoop loop;
    scheduler.start(1, [&] { loop.quit(); }, false);
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 20) {
    }
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    host.GoToFrame(&second, Handler());

    const QStringList timing = lines.filter(QStringLiteral("Timing of"));
    ASSERT_EQ(timing.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(timing[0].contains(QStringLiteral("Timing of \"First\": 1 timer, 1 more than 2.0 ms late, the worst ")))
        << timing[0].toStdString();
    // Written before the next step's own line.
    EXPECT_LT(lines.indexOf(timing[0]), lines.indexOf(QRegularExpression(QStringLiteral(".*Go to frame: \"Second\".*"))));
}

}  // namespace
