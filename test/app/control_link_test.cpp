// The station program's control link, end to end: a headless station that keeps pace with
// the clock and listens on loopback, steered by raw sockets and by tessivolta-tool control.

#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

namespace {

constexpr const char* kSecret = "Kx7#pQ2w";

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

class ControlLinkProgram : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(QStringLiteral("station.ini"),
                  QByteArray("[control]\nlisten=true\naddress=127.0.0.1\nport=0\nsecret=") + kSecret + "\n");
        writeFile(QStringLiteral("secret.txt"), QByteArray(kSecret) + "\n");
        writeFile(QStringLiteral("wrong.txt"), "Kx7#pQ2W\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        station.setProcessEnvironment(env);
        station.start(kStationProgram,
                      {QStringLiteral("--headless"), QStringLiteral("--real-time"), QStringLiteral("--battery"),
                       QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/control"), QStringLiteral("--data-dir"), work.path(),
                       QStringLiteral("--log"), path(QStringLiteral("log.txt")), QStringLiteral("--run-for"), QStringLiteral("120")});
        ASSERT_TRUE(station.waitForStarted(10000));
        // The station says where it listens in its log.
        const QDeadlineTimer deadline(20000);
        while (port == 0 && !deadline.hasExpired() && station.state() == QProcess::Running) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Control link: listening on 127\\.0\\.0\\.1:(\\d+)\\.")).match(logText());
            if (m.hasMatch()) port = quint16(m.captured(1).toUInt());
            else QThread::msleep(20);
        }
        ASSERT_NE(port, 0) << "the station did not listen: " << station.readAllStandardError().toStdString();
    }
    void TearDown() override {
        if (station.state() != QProcess::NotRunning) {
            station.kill();
            station.waitForFinished(5000);
        }
    }

    QString path(const QString& name) const { return work.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray readFile(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString logText() const { return QString::fromUtf8(readFile(QStringLiteral("log.txt"))); }
    // The log's texts without their time stamps.
    QStringList logTexts() const {
        QStringList out;
        for (const QString& line : logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) out << line.section(QLatin1Char('\t'), 1);
        return out;
    }

    // Waits until the log holds `text`.
    bool waitForLog(const QString& text) {
        const QDeadlineTimer deadline(10000);
        while (!logText().contains(text)) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(20);
        }
        return true;
    }

    ToolRun tool(const QStringList& commands, const QString& secretFile = QStringLiteral("secret.txt")) {
        QProcess p;
        p.start(kToolProgram,
                QStringList{QStringLiteral("control"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--secret-file"),
                            path(secretFile), QStringLiteral("--timeout"), QStringLiteral("20")} +
                    commands);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // A control computer of the test's own, speaking the bytes directly.
    struct RawClient {
        QTcpSocket socket;
        QByteArray received;
        bool waitBytes(qsizetype n) {
            const QDeadlineTimer deadline(10000);
            while (received.size() < n && !deadline.hasExpired()) {
                if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime()))) {
                    if (socket.state() != QAbstractSocket::ConnectedState) break;
                }
                received += socket.readAll();
            }
            return received.size() >= n;
        }
        bool waitClosed() {
            if (socket.state() == QAbstractSocket::UnconnectedState) return true;
            return socket.waitForDisconnected(10000) || socket.state() == QAbstractSocket::UnconnectedState;
        }
        void send(const QByteArray& b) {
            socket.write(b);
            socket.waitForBytesWritten(5000);
        }
    };
    std::unique_ptr<RawClient> rawClient() {
        auto c = std::make_unique<RawClient>();
        c->socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(c->socket.waitForConnected(10000));
        return c;
    }
    // The Part's answer: each secret byte times the challenge, wrapped to 32 bits, modulo 255.
    static QByteArray answerTo(const QByteArray& challenge) {
        const quint32 r = qFromLittleEndian<quint32>(challenge.constData() + 1);
        QByteArray a = QByteArray("?") + char(8);
        for (char c : QByteArray(kSecret)) a.append(char((quint32(qint8(c)) * r) % 255));
        return a;
    }

    QTemporaryDir work;
    QProcess station;
    quint16 port = 0;
};

TEST_F(ControlLinkProgram, TheHandshakeLetsInOnlyTheRightAnswerAndOneComputerAtATime) {
    auto first = rawClient();
    ASSERT_TRUE(first->waitBytes(5));
    ASSERT_EQ(first->received[0], '?');
    first->send(answerTo(first->received));
    ASSERT_TRUE(first->waitBytes(6));
    EXPECT_EQ(first->received[5], '0');

    // While it is served, the tool is refused before any challenge.
    const ToolRun refused = tool({});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("closed the connection before its challenge"))) << refused.err.toStdString();

    // The first one still steers.
    first->send("7");
    const QString gone = QStringLiteral("Control link: 127.0.0.1:%1 disconnected.").arg(first->socket.localPort());
    first->socket.disconnectFromHost();
    first->waitClosed();
    ASSERT_TRUE(waitForLog(gone));

    // One wrong byte in the answer, from a raw client and from the tool with the wrong secret.
    auto wrong = rawClient();
    ASSERT_TRUE(wrong->waitBytes(5));
    QByteArray answer = answerTo(wrong->received);
    answer[9] = char(answer[9] ^ 1);
    wrong->send(answer + "3");
    EXPECT_TRUE(wrong->waitClosed());
    EXPECT_EQ(wrong->received.size(), 5);
    const ToolRun wrongSecret = tool({QStringLiteral("session"), QStringLiteral("4")}, QStringLiteral("wrong.txt"));
    EXPECT_EQ(wrongSecret.exitCode, 1);
    EXPECT_TRUE(wrongSecret.err.contains(QLatin1String("refused the answer"))) << wrongSecret.err.toStdString();

    const ToolRun status = tool({});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.out, QStringLiteral("session number 7\n"));
    EXPECT_FALSE(logText().contains(QLatin1String(kSecret)));
}

TEST_F(ControlLinkProgram, TheToolSetsTheSessionJumpsToAMenuEntryAndClosesTheStation) {
    ToolRun r = tool({QStringLiteral("session"), QStringLiteral("5")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("session number 0\n"));
    r = tool({});
    EXPECT_EQ(r.out, QStringLiteral("session number 5\n"));

    r = tool({QStringLiteral("menu"), QStringLiteral("2")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(waitForLog(QStringLiteral("Entry two has started")));
    // The waiting screen is stopped (its sound and screen cleared), then entry 2 runs.
    const QStringList lines = logTexts();
    const qsizetype jump = lines.indexOf(QStringLiteral("Control link: menu entry 2."));
    ASSERT_GE(jump, 0) << logText().toStdString();
    ASSERT_GT(lines.size(), jump + 2);
    EXPECT_EQ(lines[jump + 1], QStringLiteral("StopPlay Default"));
    EXPECT_TRUE(lines.mid(jump + 2).filter(QStringLiteral("SetButton: \"Entry two has started\"")).size() == 1)
        << logText().toStdString();
    EXPECT_TRUE(lines.mid(0, jump).filter(QStringLiteral("Entry two")).isEmpty());

    r = tool({QStringLiteral("close")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(station.waitForFinished(20000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
}

TEST_F(ControlLinkProgram, AFetchThatFailsSavesNothingAndSaysWhy) {
    // No session's files in the data folder: there is nothing to pack.
    const ToolRun r = tool({QStringLiteral("fetch"), path(QStringLiteral("fetched.pmb"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("station: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("could not send the package"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fetched.pmb"))));
    EXPECT_TRUE(logText().contains(QLatin1String("Control link: the package could not be made: ")));
}

TEST_F(ControlLinkProgram, AFetchedPackageIsIdenticalToTheOneOnDisk) {
    // A session's text files in the data folder (their content is whatever the session wrote).
    writeFile(QStringLiteral("results.pmtxt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(70000, '\x5a'));
    writeFile(QStringLiteral("debrief.txt"), "Operator: AB\r\n");
    writeFile(QStringLiteral("testlog.txt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(1000, '\x17'));
    const ToolRun r = tool({QStringLiteral("fetch"), path(QStringLiteral("fetched.pmb"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray onDisk = readFile(QStringLiteral("results.pmb"));
    ASSERT_FALSE(onDisk.isEmpty());
    EXPECT_TRUE(readFile(QStringLiteral("fetched.pmb")) == onDisk);
    // Both copies hold what the session recorded and the debriefing: for their user alone.
    for (const char* name : {"results.pmb", "fetched.pmb"})
        EXPECT_EQ(QFile::permissions(path(QLatin1String(name))) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions())
            << name;
    // The package's first record is "results.pmtxt" (a 13-byte name).
    EXPECT_EQ(onDisk.left(17), QByteArray("\x0d\x00\x00\x00results.pmtxt", 17));
    EXPECT_TRUE(r.out.contains(QStringLiteral("saved %1 (%2 bytes)").arg(path(QStringLiteral("fetched.pmb"))).arg(onDisk.size())))
        << r.out.toStdString();
}

TEST(ControlTool, BadArgumentsAreRefusedBeforeAnyConnection) {
    QTemporaryDir work;
    const QString secret = work.filePath(QStringLiteral("secret.txt"));
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Kx7#pQ2w\n");
    f.close();
    const QString shortSecret = work.filePath(QStringLiteral("short.txt"));
    QFile g(shortSecret);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("Kx7#\n");
    g.close();
    struct Case {
        QStringList args;
        const char* message;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("127.0.0.1")}, "usage:"},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("--secret-file"), secret, QStringLiteral("session"), QStringLiteral("10")}, "0..9"},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("--secret-file"), secret, QStringLiteral("menu"), QStringLiteral("16")}, "0..15"},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("--secret-file"), secret, QStringLiteral("fetch")}, "fetch takes"},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("--secret-file"), secret, QStringLiteral("reboot")}, "unknown command \"reboot\""},
        {{QStringLiteral("127.0.0.1:99999"), QStringLiteral("--secret-file"), secret}, "is not HOST[:PORT]"},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("--secret-file"), shortSecret}, "exactly 8 printable characters"},
        {{QStringLiteral("127.0.0.1"), QStringLiteral("--secret-file"), work.filePath(QStringLiteral("none"))}, "cannot read the secret file"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(kToolProgram, QStringList{QStringLiteral("control")} + c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.message))) << c.message << ": " << err.toStdString();
    }
}

TEST(ControlLinkSettings, RealTimeBelongsToHeadlessRuns) {
    QProcess p;
    p.start(kStationProgram, {QStringLiteral("--real-time")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("--real-time belongs to --headless runs")));
}

// A link the settings ask for but cannot start is reported; the battery runs all the same.
TEST(ControlLinkSettings, AStationWhoseLinkCannotStartRunsItsBatteryAndSaysWhy) {
    struct Case {
        const char* settings;
        const char* complaint;
    };
    const std::vector<Case> cases{
        {"listen=true\n", "control/secret"},
        {"listen=true\nsecret=short\n", "control/secret"},
        {"listen=true\nsecret=Kx7#pQ2w\naddress=nowhere\n", "control/address \"nowhere\" is not an IP address"},
        {"listen=true\nsecret=Kx7#pQ2w\nport=six\n", "control/port is not a port number"},
    };
    for (const Case& c : cases) {
        QTemporaryDir work;
        QFile ini(work.filePath(QStringLiteral("station.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[control]\n") + c.settings);
        ini.close();
        QProcess p;
        p.start(kStationProgram,
                {QStringLiteral("--headless"), QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/tour"),
                 QStringLiteral("--data-dir"), work.path(), QStringLiteral("--log"), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString log = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << c.settings;
        EXPECT_TRUE(err.contains(QLatin1String(c.complaint))) << err.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String("Control link not started: "))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("listening on")));
        EXPECT_FALSE(log.contains(QLatin1String("Kx7#pQ2w")) || err.contains(QLatin1String("Kx7#pQ2w")));
        // The battery ran to its end.
        EXPECT_TRUE(log.contains(QLatin1String("Done.Time = "))) << log.toStdString();
    }
}

}  // namespace
