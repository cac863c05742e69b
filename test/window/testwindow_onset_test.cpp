// The test window reports when each frame reached the screen, so a response is timed from
// the stimulus's onset: a paint that takes long does not lengthen the response time.
#include "engine/qtscheduler.h"
#include "engine/responseclock.h"
#include "host/fakemedia.h"
#include "host/recordingplatform.h"
#include "host/scripteddialogs.h"
#include "support/hostfixture.h"
#include "window/testwindow.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Holds up every paint of the window it watches, as a slow machine would.
class SlowPaint : public QObject {
public:
    explicit SlowPaint(int ms) : ms_(ms) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) QThread::msleep(ms_);
        return false;
    }

private:
    int ms_;
};

TEST(TestWindowOnset, ResponseIsTimedFromTheFrameOnTheScreenNotFromTheRequest) {
    QtScheduler scheduler;
    FakeMedia media(scheduler);
    ScriptedDialogs dialogs;
    RecordingPlatform platform;
    MulBase host(plainServices(scheduler, media, dialogs, platform));
    QStringList onScreen;
    host.sessionLog().onLine = [&](const QString& line) {
        if (line.contains(QStringLiteral("Stimulus on screen"))) onScreen << line;
    };
    TMulChoice window(host);
    window.present(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);

    SlowPaint slow(120);
    window.installEventFilter(&slow);
    host.SetInstruction(QStringLiteral("Touch the green circle"));
    ResponseClock rt;
    rt.start(&host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onScreen.isEmpty(); }, 5000));
    // Read at once: the 120 ms the paint took are before the onset.
    EXPECT_LT(rt.elapsedMs(), 60);
    const QRegularExpressionMatch lag =
        QRegularExpression(QStringLiteral("Stimulus on screen (\\d+\\.\\d) ms after it was shown\\.")).match(onScreen[0]);
    ASSERT_TRUE(lag.hasMatch()) << onScreen[0].toStdString();
    EXPECT_GE(lag.captured(1).toDouble(), 120.0);
    window.removeEventFilter(&slow);
}

}  // namespace
