// A clinic's station on the test X server, driven as its operator and subject would drive it:
// set up from the README's lines (keygen, station.ini), a session opened through the hot spot
// with the password typed on the password form's keys by finger touches (real touch-screen
// events through Qt's TUIO plugin), a tapping test held for seconds by the password form and
// scored as if the hold had never been, the end of the session, the debriefing, the package,
// and the end of the station through the password form.

#include "support/programrun.h"
#include "support/testdisplay.h"
#include "support/tuiotouch.h"
#include "window/passwordform.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr QSize kScreen(1024, 768);  // the test X server's screen

class OperatorStation : public OnTestDisplay {
protected:
    void TearDown() override {
        if (station.state() != QProcess::NotRunning) {
            station.kill();
            station.waitForFinished();
        }
        OnTestDisplay::TearDown();
    }

    // The session log as written so far.
    QStringList log() const { return readLines(work.filePath(QStringLiteral("log.txt"))); }
    // Waits until a log line contains `text`; that line, or empty after `ms`.
    QString waitForLog(const QString& text, int ms = 15000) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QStringList found = log().filter(text);
            if (!found.isEmpty()) return found.last();
            QThread::msleep(50);
        }
        return {};
    }
    QString run(const QString& program, const QStringList& args, int ms = 15000) const {
        QProcess p;
        p.setProcessEnvironment(onTheDisplay());
        p.start(program, args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The screen rectangle of the window with this title, once it is shown (empty after 10 s).
    QRect windowNamed(const QString& title) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            const QString out = run(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     QStringLiteral("^%1$").arg(QRegularExpression::escape(title)), QStringLiteral("getwindowgeometry"),
                                     QStringLiteral("--shell")});
            auto value = [&](const char* key) {
                return QRegularExpression(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(key)), QRegularExpression::MultilineOption)
                    .match(out)
                    .captured(1)
                    .toInt();
            };
            if (out.contains(QLatin1String("WIDTH="))) return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
            QThread::msleep(100);
        }
        return {};
    }
    void screenshot(const QString& name) const {
        run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                       QStringLiteral("x11grab"), QStringLiteral("-video_size"), QStringLiteral("1024x768"),
                                       QStringLiteral("-i"), onTheDisplay().value(QStringLiteral("DISPLAY")), QStringLiteral("-frames:v"),
                                       QStringLiteral("1"), shots.filePath(name)});
    }
    void key(const QString& keys) const { run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }
    void type(const QString& text) const { run(QStringLiteral("xdotool"), {QStringLiteral("type"), text}); }
    // A finger on a screen pixel, or on a point in percent of the (full-screen) test window.
    void tapPixel(QPoint p, int holdMs = 60) {
        finger.tap(QPointF(double(p.x()) / kScreen.width(), double(p.y()) / kScreen.height()), holdMs);
    }
    void tapPercent(double x, double y) { finger.tap(QPointF(x / 100, y / 100)); }
    void doubleTapHotSpot() {
        tapPixel({kScreen.width() - 29, kScreen.height() - 28});
        QThread::msleep(120);
        tapPixel({kScreen.width() - 29, kScreen.height() - 28});
    }
    // Types the password on the form's own keys and presses `button`; `form` is where the
    // form is on the screen. The keys are where the form's layout puts them. (The touch
    // plugin places a finger in the window that has the focus, in fractions of that window.)
    void typeOnPasswordForm(const QRect& form, const QString& letters, const QString& button) {
        TPassForm layout(QStringLiteral("-"));
        layout.show();
        ASSERT_EQ(layout.size(), form.size()) << "the form's layout here is the station's";
        auto fingerOn = [&](const QString& name) {
            auto* b = layout.findChild<QPushButton*>(name);
            EXPECT_TRUE(b) << name.toStdString();
            const QPoint c = b->mapTo(&layout, b->rect().center());
            finger.tap(QPointF(double(c.x()) / layout.width(), double(c.y()) / layout.height()));
        };
        for (QChar c : letters) {
            fingerOn(QStringLiteral("Key") + c);
            QThread::msleep(150);
        }
        fingerOn(button);
    }
    // Milliseconds of the day of a log line's time stamp ("9h 3m 12s 345ms (...)").
    static qint64 stampMs(const QString& line) {
        const auto m = QRegularExpression(QStringLiteral("^(\\d+)h (\\d+)m (\\d+)s (\\d+)ms")).match(line);
        return ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000 +
               m.captured(4).toLongLong();
    }

    QTemporaryDir work;
    QTemporaryDir shots{QDir::temp().filePath(QStringLiteral("tessivolta-operator-XXXXXX"))};
    QProcess station;
    TuioFinger finger;
};

TEST_F(OperatorStation, ASessionOpenedHeldDebriefedAndTheStationEndedByTouch) {
    shots.setAutoRemove(false);
    // The station is set up as the README says: a key pair, its two lines and a password.
    const QString keyFile = work.filePath(QStringLiteral("owner-key.pem"));
    const QString keyLines = run(kToolProgram, {QStringLiteral("keygen"), QStringLiteral("--out"), keyFile});
    ASSERT_TRUE(keyLines.contains(QLatin1String("public_key="))) << keyLines.toStdString();
    {
        QFile ini(work.filePath(QStringLiteral("station.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(keyLines.toUtf8() + "\n[operator]\npassword=klm\n");
    }
    // "chmod 600 station.ini", as the README says for settings that hold a password.
    QFile::setPermissions(work.filePath(QStringLiteral("station.ini")), QFile::ReadOwner | QFile::WriteOwner);
    QProcessEnvironment env = onTheDisplay();
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tuiotouch"));
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start(kStationProgram, {QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/operator"),
                                    QStringLiteral("--edition"), QStringLiteral("OperatorStation"), QStringLiteral("--data-dir"),
                                    work.path(), QStringLiteral("--log"), work.filePath(QStringLiteral("log.txt"))});
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_FALSE(waitForLog(QStringLiteral("Sound feeder")).isEmpty()) << log().join(QLatin1Char(0x0a)).toStdString();
    QThread::msleep(1000);

    // The hot spot, the password on the form's keys, the menu's first entry.
    doubleTapHotSpot();
    const QRect passwordForm = windowNamed(QStringLiteral("Password:"));
    ASSERT_FALSE(passwordForm.isEmpty());
    screenshot(QStringLiteral("password-form.png"));
    typeOnPasswordForm(passwordForm, QStringLiteral("KLM"), QStringLiteral("ButtonOK"));
    ASSERT_FALSE(waitForLog(QStringLiteral("Held \"WelcomeScreen\" for")).isEmpty());
    QThread::msleep(500);
    tapPercent(27.5, 10);  // "Start Administration"
    const QRect sessionForm = windowNamed(QStringLiteral("Test Administration"));
    ASSERT_FALSE(sessionForm.isEmpty()) << log().join('\n').toStdString();
    screenshot(QStringLiteral("session-dialog.png"));
    type(QStringLiteral("S7"));
    key(QStringLiteral("Return"));
    ASSERT_FALSE(waitForLog(QStringLiteral("Go to frame: \"TestWelcome\"")).isEmpty());
    QThread::msleep(500);
    tapPercent(50, 75);  // the welcome screen's button

    // Tapping: four taps, the operator's form held open for three seconds and cancelled, four
    // more taps.
    const QString tappingStart = waitForLog(QStringLiteral("Go to frame: \"TAPtest\""));
    ASSERT_FALSE(tappingStart.isEmpty());
    QThread::msleep(300);
    for (int i = 0; i < 4; ++i) {
        tapPercent(50, 70);
        QThread::msleep(340);
    }
    doubleTapHotSpot();
    const QRect heldForm = windowNamed(QStringLiteral("Password:"));
    ASSERT_FALSE(heldForm.isEmpty());
    QThread::msleep(3000);
    typeOnPasswordForm(heldForm, QString(), QStringLiteral("ButtonCancel"));
    const QString held = waitForLog(QStringLiteral("Held \"TAPtest\" for"));
    ASSERT_FALSE(held.isEmpty());
    QThread::msleep(200);
    for (int i = 0; i < 4; ++i) {
        tapPercent(50, 70);
        QThread::msleep(340);
    }
    const QString finished = waitForLog(QStringLiteral("Go to frame: \"TestFinished\""));
    ASSERT_FALSE(finished.isEmpty());
    const double heldSeconds =
        QRegularExpression(QStringLiteral("for (\\d+\\.\\d{3}) s \\(operator's password form\\)$")).match(held).captured(1).toDouble();
    EXPECT_GT(heldSeconds, 3.0) << held.toStdString();
    // Six seconds of tapping on the battery's clock, and the hold on the wall clock besides.
    const qint64 span = stampMs(finished) - stampMs(tappingStart);
    EXPECT_GE(span, 6000 + qint64(heldSeconds * 1000) - 50) << span;
    EXPECT_LE(span, 6000 + qint64(heldSeconds * 1000) + 1500) << span;

    // The session's results: every tap counted, and no pause as long as the hold.
    ASSERT_FALSE(waitForLog(QStringLiteral("Upload")).isEmpty());
    const QString results = run(kToolProgram, {QStringLiteral("decode"), work.filePath(QStringLiteral("results.pmtxt")),
                                               QStringLiteral("--key"), keyFile});
    auto result = [&](const QString& key) {
        return QRegularExpression(QStringLiteral("TAPtest\\t%1\\t([^\\n]*)").arg(key)).match(results).captured(1);
    };
    EXPECT_EQ(result(QStringLiteral("ClickCount")), QStringLiteral("8")) << results.toStdString();
    EXPECT_LT(result(QStringLiteral("MaximalPause")).toInt(), 1500) << results.toStdString();
    EXPECT_GT(result(QStringLiteral("MaximalPause")).toInt(), 0) << results.toStdString();
    std::cerr << held.toStdString() << "; tapping lasted " << span << " ms on the wall clock; ClickCount "
              << result(QStringLiteral("ClickCount")).toStdString() << ", MaximalPause " << result(QStringLiteral("MaximalPause")).toStdString()
              << " ms\n";

    // The end of the day: the password form's End Station, the offer to save, the
    // debriefing with the operator's ID, the package's path on screen, the last question.
    doubleTapHotSpot();
    const QRect endForm = windowNamed(QStringLiteral("Password:"));
    ASSERT_FALSE(endForm.isEmpty());
    typeOnPasswordForm(endForm, QStringLiteral("KLM"), QStringLiteral("ButtonEndStation"));
    ASSERT_FALSE(windowNamed(QStringLiteral("Results not saved!")).isEmpty());
    key(QStringLiteral("y"));
    ASSERT_FALSE(windowNamed(QStringLiteral("Debriefing")).isEmpty());
    screenshot(QStringLiteral("debriefing.png"));
    type(QStringLiteral("OP1"));
    key(QStringLiteral("Return"));
    ASSERT_FALSE(waitForLog(QStringLiteral("Package written")).isEmpty());
    QThread::msleep(800);
    screenshot(QStringLiteral("package-written.png"));
    key(QStringLiteral("Return"));
    ASSERT_FALSE(windowNamed(QStringLiteral("Are You sure?")).isEmpty());
    key(QStringLiteral("y"));
    ASSERT_TRUE(station.waitForFinished(15000));
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_FALSE(waitForLog(QStringLiteral("The operator ended the station.")).isEmpty());

    const QString package = work.filePath(QStringLiteral("packages/S7-1.pmb"));
    ASSERT_TRUE(QFile::exists(package));
    const QString records = run(kToolProgram, {QStringLiteral("unpack"), package, QStringLiteral("--out"), work.filePath(QStringLiteral("S7-1"))});
    EXPECT_TRUE(records.contains(QLatin1String("debrief.txt"))) << records.toStdString();
    std::cerr << "screenshots in " << shots.path().toStdString() << "\n";
}

}  // namespace
