// The questionnaire in the real station on the test X server: it opens over the test window
// from the station's setting, stays on its own site (a page that tries to send the subject
// elsewhere is kept where it is and the log says so), and an address that does not answer is
// reported to the log and the operator.

#include "support/programrun.h"
#include "support/sanitizer.h"
#include "support/testdisplay.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Binds a local server to port 0 so the system picks an unused port, then returns it; the server
// closes when `s` is destroyed, so nothing listens there afterwards until a test starts its own
// server.
quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class QuestionnaireView : public OnTestDisplay {
protected:
    void SetUp() override {
        if (kUnderAddressSanitizer) GTEST_SKIP() << "the browser engine of the questionnaire's view ends itself under AddressSanitizer";
        OnTestDisplay::SetUp();
    }
    void TearDown() override {
        // Kills the station and the web server before the display is torn down, so a test that
        // failed or timed out leaves neither running.
        for (QProcess* p : {&station, &server})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        OnTestDisplay::TearDown();
    }
    // Runs a station whose only step opens the questionnaire at `address`, for `seconds`.
    QStringList runStation(const QString& address, int seconds, const QString& screenshot = QString()) {
        // The battery's own sURL names another host; a request for /q.html reaching the local
        // server shows the station opened the address from station.ini instead.
        QFile battery(QDir(work.path()).filePath(QStringLiteral("battery/battery.yaml")));
        QDir(work.path()).mkpath(QStringLiteral("battery"));
        EXPECT_TRUE(battery.open(QIODevice::WriteOnly | QIODevice::Truncate));
        battery.write("edition: Web\nTag: 1\ncomponents:\n"
                      "  - name: WelcomeScreen\n    class: TQWebQFrame\n    sURL: https://questionnaire.tessivolta.example/start\n"
                      "    NextFrame: After\n"
                      "  - name: After\n    class: TQInfo\n    Text: Please touch the button below to begin the tests.\n");
        battery.close();
        QFile ini(QDir(work.path()).filePath(QStringLiteral("station.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[questionnaire]\naddress=%1\n").arg(address).toUtf8());
        ini.close();
        const QString logFile = QDir(work.path()).filePath(QStringLiteral("log.txt"));
        QStringList args{QStringLiteral("--battery"), QDir(work.path()).filePath(QStringLiteral("battery")), QStringLiteral("--data-dir"),
                         work.path(), QStringLiteral("--log"), logFile, QStringLiteral("--run-for"), QString::number(seconds)};
        // The screenshot is taken one second before the run ends: for 8 seconds it is
        // "7000:<path>", after the page has had time to try to leave.
        if (!screenshot.isEmpty()) args << QStringLiteral("--screenshot") << QStringLiteral("%1:%2").arg((seconds - 1) * 1000).arg(screenshot);
        station.setProcessEnvironment(onTheDisplay());
        station.start(kStationProgram, args);
        // Allows 30 s beyond the run time for start-up and shutdown: an 8-second run is waited on
        // for 38000 ms.
        EXPECT_TRUE(station.waitForFinished((seconds + 30) * 1000));
        EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
        return readLines(logFile);
    }

    QTemporaryDir work;
    QProcess station, server;
};

TEST_F(QuestionnaireView, ThePageStaysOnTheQuestionnairesSite) {
    QTemporaryDir site;
    // The port is chosen first because the page's script names it in both addresses it tries to
    // reach.
    const quint16 port = freePort();
    QFile page(QDir(site.path()).filePath(QStringLiteral("q.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The page tries to open a window of its own and to leave for another host (the same
    // machine under another name).
    page.write(QStringLiteral("<html><body style='font-size:40px'><h1>Questionnaire</h1><p>How are you today?</p>"
                              "<script>window.open('http://127.0.0.1:%1/popup.html');"
                              "setTimeout(function(){location.href='http://localhost:%1/elsewhere.html'},300);</script></body></html>")
                   .arg(port)
                   .toUtf8());
    page.close();
    // http.server writes its request lines to standard error; merging the channels lets readAll
    // below return them.
    server.setProcessChannelMode(QProcess::MergedChannels);
    // `-u` keeps Python from buffering those lines, so they are all there when the server is
    // stopped.
    server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                                                      QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                                      site.path()});
    ASSERT_TRUE(server.waitForStarted());
    // waitForStarted only means the process began; the pause gives the server time to bind before
    // the station asks for the page.
    QThread::msleep(500);
    const QString url = QStringLiteral("http://127.0.0.1:%1/q.html").arg(port);
    const QString shot = QDir(work.path()).filePath(QStringLiteral("questionnaire.png"));
    const QStringList log = runStation(url, 8, shot);
    // The server is stopped and waited for before its output is read, so no request line is still
    // unwritten.
    server.terminate();
    server.waitForFinished();
    const QString requests = QString::fromUtf8(server.readAll());

    EXPECT_EQ(log.filter(QStringLiteral("Opening the web address")).size(), 1);
    EXPECT_TRUE(requests.contains(QLatin1String("GET /q.html"))) << requests.toStdString();
    // The popup and the other page are both served by this same server, so their absence from its
    // requests shows the station never asked for them.
    EXPECT_FALSE(requests.contains(QLatin1String("elsewhere"))) << requests.toStdString();
    EXPECT_FALSE(requests.contains(QLatin1String("popup"))) << requests.toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("kept from going to \"http://localhost:%1/elsewhere.html\"").arg(port)).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("could not be opened")).isEmpty());
    std::cerr << "the questionnaire on screen: " << shot.toStdString() << "\n";
    // Keeps the work folder so the screenshot named just above can still be opened after the test.
    work.setAutoRemove(false);
}

TEST_F(QuestionnaireView, AnAddressThatDoesNotAnswerIsReported) {
    // Nothing listens on a port from freePort once it returns, so the connection is refused.
    const QString url = QStringLiteral("http://127.0.0.1:%1/q.html").arg(freePort());
    const QStringList log = runStation(url, 6);
    const QStringList failed = log.filter(QStringLiteral("could not be opened"));
    ASSERT_EQ(failed.size(), 1) << log.join('\n').toStdString();
    // Only the part up to the colon is checked; the reason that follows it may vary.
    EXPECT_TRUE(failed[0].contains(QStringLiteral("The web address \"%1\" could not be opened: ").arg(url))) << failed[0].toStdString();
}

}  // namespace
