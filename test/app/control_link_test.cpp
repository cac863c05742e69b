// The station program's control link, end to end: a headless station that keeps pace with
// the clock and listens on loopback, steered by raw sockets and by tessivolta-tool control.

#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <deque>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kSecret = "Kx7#pQ2w";

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

class ControlLinkProgram : public ::testing::Test {
protected:
    void SetUp() override { startStation(); }

    // Starts the station with the control link on loopback; `moreSettings` go into its
    // [control] section, `program` replaces the headless run on the control battery.
    void startStation(const QByteArray& moreSettings = {}, QStringList program = {}) {
        // Setting port=0 lets the system pick a free port, and the real one is read from the log
        // below. `moreSettings` is appended after the secret line, so it stays inside the
        // [control] section.
        writeFile(QStringLiteral("station.ini"),
                  QByteArray("[control]\nlisten=true\naddress=127.0.0.1\nport=0\nsecret=") + kSecret + "\n" + moreSettings);
        // Kept from other users, as a station's settings holding a secret are: the window would
        // otherwise stop at start to tell the operator.
        QFile::setPermissions(path(QStringLiteral("station.ini")), QFile::ReadOwner | QFile::WriteOwner);
        // secret.txt holds the right secret. wrong.txt differs from it only in the case of its
        // last letter, so exactly one answer byte comes out different.
        writeFile(QStringLiteral("secret.txt"), QByteArray(kSecret) + "\n");
        writeFile(QStringLiteral("wrong.txt"), "Kx7#pQ2W\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Fixing the locale keeps the station's messages, which the tests match word for word, the
        // same on any host.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        station.setProcessEnvironment(env);
        // The default is a headless, real-time run of the control battery, with --run-for 120.
        if (program.isEmpty())
            program = {QStringLiteral("--headless"), QStringLiteral("--real-time"), QStringLiteral("--battery"),
                       QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/control"), QStringLiteral("--run-for"), QStringLiteral("120")};
        // The data folder and the log are always added, so every run writes only inside the
        // temporary folder.
        station.start(kStationProgram, program + QStringList{QStringLiteral("--data-dir"), work.path(), QStringLiteral("--log"),
                                                             path(QStringLiteral("log.txt"))});
        ASSERT_TRUE(station.waitForStarted(10000));
        // The station says where it listens in its log.
        const QDeadlineTimer deadline(20000);
        // Polls the log every 20 ms for up to 20 s, and stops early if the station has already
        // exited.
        while (port == 0 && !deadline.hasExpired() && station.state() == QProcess::Running) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Control link: listening on 127\\.0\\.0\\.1:(\\d+)[ .]")).match(logText());
            if (m.hasMatch()) port = quint16(m.captured(1).toUInt());
            else QThread::msleep(20);
        }
        // A port still at 0 means the station exited or never logged a listening line; its
        // standard error is shown instead.
        ASSERT_NE(port, 0) << "the station did not listen: " << station.readAllStandardError().toStdString();
    }
    // Kills a station a test left running, so no process outlives its temporary folder.
    void TearDown() override {
        if (station.state() != QProcess::NotRunning) {
            station.kill();
            station.waitForFinished(5000);
        }
    }

    QString path(const QString& name) const { return work.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) {
        QFile f(path(name));
        // An ASSERT in a void helper returns only from the helper, not from the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray readFile(const QString& name) const {
        QFile f(path(name));
        // A missing or unreadable file gives an empty array, so logText is empty until the station
        // has written its log.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString logText() const { return QString::fromUtf8(readFile(QStringLiteral("log.txt"))); }
    // The log's texts without their time stamps.
    QStringList logTexts() const {
        QStringList out;
        // Keeps what follows the first tab. A line without a tab gives an empty string.
        for (const QString& line : logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) out << line.section(QLatin1Char('\t'), 1);
        return out;
    }

    // Waits until the log holds `text`.
    bool waitForLog(const QString& text) {
        // Rereads the whole log every 20 ms for up to 10 s and returns false on timeout.
        const QDeadlineTimer deadline(10000);
        while (!logText().contains(text)) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Runs the tool's control command with a secret file from the work folder. toPort 0 means the
    // fixture's station. The tool gets --timeout 20, and the test waits up to 60 s for it to
    // finish.
    ToolRun tool(const QStringList& commands, const QString& secretFile = QStringLiteral("secret.txt"), quint16 toPort = 0) {
        QProcess p;
        p.start(kToolProgram,
                QStringList{QStringLiteral("control"), QStringLiteral("127.0.0.1:%1").arg(toPort ? toPort : port), QStringLiteral("--secret-file"),
                            path(secretFile), QStringLiteral("--timeout"), QStringLiteral("20")} +
                    commands);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // A control computer of the test's own, speaking the bytes directly.
    struct RawClient {
        // Used only through blocking waits, so no event loop is needed.
        QTcpSocket socket;
        QByteArray received;
        // Accumulates into `received` until it holds at least n bytes, 10 s overall. It gives up
        // early once nothing arrives and the socket is no longer connected. Returns whether n was
        // reached.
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
        // Whether `n` bytes come within `ms`.
        bool waitBytesFor(qsizetype n, int ms) {
            const QDeadlineTimer deadline(ms);
            // Used to show that bytes do not come. It waits at least 1 ms per round and stops as
            // soon as the socket leaves the connected state.
            while (received.size() < n && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
                socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
                received += socket.readAll();
            }
            return received.size() >= n;
        }
        bool waitClosed() {
            if (socket.state() == QAbstractSocket::UnconnectedState) return true;
            // True if already unconnected, or if the peer closes within 10 s.
            return socket.waitForDisconnected(10000) || socket.state() == QAbstractSocket::UnconnectedState;
        }
        void send(const QByteArray& b) {
            socket.write(b);
            // Blocks up to 5 s so the bytes are on the wire before the test goes on.
            socket.waitForBytesWritten(5000);
        }
    };
    std::unique_ptr<RawClient> rawClient() {
        // QTcpSocket is a QObject and cannot be moved, so the client lives on the heap. EXPECT
        // rather than ASSERT still hands the caller a client after a failed connect.
        auto c = std::make_unique<RawClient>();
        c->socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(c->socket.waitForConnected(10000));
        return c;
    }
    // The Part's answer: each secret byte times the challenge, wrapped to 32 bits, modulo 255.
    static QByteArray answerTo(const QByteArray& challenge) {
        // A challenge is '?' followed by a little-endian 32-bit number in bytes 1 to 4.
        const quint32 r = qFromLittleEndian<quint32>(challenge.constData() + 1);
        // An answer is '?', a length byte of 8, then one byte per secret character, 10 bytes in
        // all. For example, 'K' is 75; with r = 4, 75 * 4 = 300 and 300 % 255 = 45.
        QByteArray a = QByteArray("?") + char(8);
        for (char c : QByteArray(kSecret)) a.append(char((quint32(qint8(c)) * r) % 255));
        return a;
    }

    QTemporaryDir work;
    QProcess station;
    // Stays 0 until startStation finds the listening line.
    quint16 port = 0;
};

TEST_F(ControlLinkProgram, TheHandshakeLetsInOnlyTheRightAnswerAndOneComputerAtATime) {
    auto first = rawClient();
    // Five bytes: the '?' and the challenge number.
    ASSERT_TRUE(first->waitBytes(5));
    ASSERT_EQ(first->received[0], '?');
    first->send(answerTo(first->received));
    // Admission adds one byte, the station's current session digit, which is '0' on a fresh
    // station.
    ASSERT_TRUE(first->waitBytes(6));
    EXPECT_EQ(first->received[5], '0');

    // While it is served, the tool is refused before any challenge.
    const ToolRun refused = tool({});
    // Exit code 1 marks a failure at the station. Bad arguments give 2, as the ControlTool test
    // shows.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("closed the connection before its challenge"))) << refused.err.toStdString();

    // The first one still steers.
    first->send("7");
    // Built before disconnecting, while the socket still knows its local port, which the station
    // logs as the peer's port.
    const QString gone = QStringLiteral("Control link: 127.0.0.1:%1 disconnected.").arg(first->socket.localPort());
    first->socket.disconnectFromHost();
    first->waitClosed();
    ASSERT_TRUE(waitForLog(gone));

    // One wrong byte in the answer, from a raw client and from the tool with the wrong secret.
    auto wrong = rawClient();
    ASSERT_TRUE(wrong->waitBytes(5));
    QByteArray answer = answerTo(wrong->received);
    // Index 9 is the last answer byte (2 header bytes plus 8). Flipping its low bit makes exactly
    // one byte wrong.
    answer[9] = char(answer[9] ^ 1);
    // The trailing "3" would set session 3 if the answer were taken, yet the status below still
    // reads 7.
    wrong->send(answer + "3");
    EXPECT_TRUE(wrong->waitClosed());
    // Nothing comes after the challenge, not even a session digit.
    EXPECT_EQ(wrong->received.size(), 5);
    // Its session 4 is not applied either, as the status below still reads 7.
    const ToolRun wrongSecret = tool({QStringLiteral("session"), QStringLiteral("4")}, QStringLiteral("wrong.txt"));
    EXPECT_EQ(wrongSecret.exitCode, 1);
    EXPECT_TRUE(wrongSecret.err.contains(QLatin1String("refused the answer"))) << wrongSecret.err.toStdString();

    const ToolRun status = tool({});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(status.out, QStringLiteral("session number 7\n"));
    // The secret never reaches the log, whatever the clients sent.
    EXPECT_FALSE(logText().contains(QLatin1String(kSecret)));
}

TEST_F(ControlLinkProgram, TheToolSetsTheSessionJumpsToAMenuEntryAndClosesTheStation) {
    ToolRun r = tool({QStringLiteral("session"), QStringLiteral("5")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The tool prints the number reported at admission, before its own command runs. So the first
    // run shows 0, and the next run shows the 5 just set.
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
    // At least the stop line and one more line must follow the jump.
    ASSERT_GT(lines.size(), jump + 2);
    EXPECT_EQ(lines[jump + 1], QStringLiteral("StopPlay Default"));
    EXPECT_TRUE(lines.mid(jump + 2).filter(QStringLiteral("SetButton: \"Entry two has started\"")).size() == 1)
        << logText().toStdString();
    // Entry two starts exactly once, after the jump and never before it.
    EXPECT_TRUE(lines.mid(0, jump).filter(QStringLiteral("Entry two")).isEmpty());

    r = tool({QStringLiteral("close")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // After "close" the station exits on its own, normally and with code 0.
    ASSERT_TRUE(station.waitForFinished(20000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
}

// The fresh data folder holds no session files, so the station has nothing to pack.
TEST_F(ControlLinkProgram, AFetchThatFailsSavesNothingAndSaysWhy) {
    // No session's files in the data folder: there is nothing to pack.
    const ToolRun r = tool({QStringLiteral("fetch"), path(QStringLiteral("fetched.pmb"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("station: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("could not send the package"))) << r.err.toStdString();
    // A failed fetch leaves no file behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fetched.pmb"))));
    // The station's own log records why the package could not be made.
    EXPECT_TRUE(logText().contains(QLatin1String("Control link: the package could not be made: ")));
}

TEST_F(ControlLinkProgram, AFetchedPackageIsIdenticalToTheOneOnDisk) {
    // A session's text files in the data folder (their content is whatever the session wrote).
    writeFile(QStringLiteral("results.pmtxt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(70000, '\x5a'));
    writeFile(QStringLiteral("debrief.txt"), "Operator: AB\r\n");
    writeFile(QStringLiteral("testlog.txt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(1000, '\x17'));
    const ToolRun r = tool({QStringLiteral("fetch"), path(QStringLiteral("fetched.pmb"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The station keeps its package as results.pmb in its data folder, and the fetched copy must
    // match it byte for byte.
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
    // The tool reports the saved path and the size, which equals the package's size on disk.
    EXPECT_TRUE(r.out.contains(QStringLiteral("saved %1 (%2 bytes)").arg(path(QStringLiteral("fetched.pmb"))).arg(onDisk.size())))
        << r.out.toStdString();
}

// Arguments are checked before any connection, so no station runs here. Each case must end with
// exit code 2 and its message on standard error.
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
    // The cases, in order: no secret file gives usage; session 10 is out of 0..9; menu 16 is out
    // of 0..15; fetch has no path; a command is unknown; port 99999 is above 65535; the secret has
    // 4 characters; the secret file is missing.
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
    // --real-time without --headless is refused with exit code 2.
    p.start(kStationProgram, {QStringLiteral("--real-time")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("--real-time belongs to --headless runs")));
}

// A link the settings ask for but cannot start is reported, once: in the session log, and on
// standard error unless the log goes to standard output. The battery runs all the same.
TEST(ControlLinkSettings, AStationWhoseLinkCannotStartRunsItsBatteryAndSaysWhy) {
    struct Case {
        const char* settings;
        const char* complaint;
    };
    // The cases, in order: no secret, a 5-character secret, an address that is no IP, and a port
    // that is no number. In each one the station must still exit with 0.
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
        // "--log -" sends the log to standard output, so the note must appear there once and not
        // on standard error.
        p.start(kStationProgram,
                {QStringLiteral("--headless"), QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/tour"),
                 QStringLiteral("--data-dir"), work.path(), QStringLiteral("--log"), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QString log = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << c.settings;
        EXPECT_FALSE(err.contains(QLatin1String(c.complaint))) << err.toStdString();
        EXPECT_EQ(log.count(QLatin1String(c.complaint)), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String("Control link not started: "))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("listening on")));
        // Neither the log nor standard error ever shows the secret.
        EXPECT_FALSE(log.contains(QLatin1String("Kx7#pQ2w")) || err.contains(QLatin1String("Kx7#pQ2w")));
        // The battery ran to its end.
        EXPECT_TRUE(log.contains(QLatin1String("Done.Time = "))) << log.toStdString();
        // With the log in a file, standard error has the note.
        QProcess q;
        // Same data folder, but with the log in a file, so the complaint moves to standard error,
        // exactly once.
        q.start(kStationProgram,
                {QStringLiteral("--headless"), QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/tour"),
                 QStringLiteral("--data-dir"), work.path(), QStringLiteral("--log"), work.filePath(QStringLiteral("log.txt"))});
        ASSERT_TRUE(q.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(q.readAllStandardError()).count(QLatin1String(c.complaint)), 1);
    }
}

// A stranger on the network, in a thread of its own: from its own loopback address it
// connects again and again and does one wrong thing each time, until told to stop.
class Stranger {
public:
    // ZeroAnswers sends eight zero bytes, Silent connects and never speaks, Storm closes each
    // connection at once, and WrongSecret answers with the one-letter-off secret.
    enum Kind { ZeroAnswers, Silent, Storm, WrongSecret };
    Stranger(Kind kind, const char* from, quint16 port) : kind_(kind), from_(from), port_(port) {
        // The thread starts in the constructor body, after every member, stop_ and the counters
        // included, has been initialized.
        thread_ = std::thread([this] { run(); });
    }
    // The destructor joins the thread, so run never touches members that are already destroyed.
    ~Stranger() { stop(); }
    void stop() {
        // run reads stop_ only at the top of each round, so stop waits for the round in progress
        // to finish.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Written by the stranger's thread and read by the test. connections counts successful
    // connects, challenges counts full 5-byte challenges, and admitted counts digit replies.
    std::atomic<int> connections{0}, challenges{0}, admitted{0};

private:
    int connectOnce() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        // Binding to from_ makes the station see each stranger as its own peer address. Any
        // 127.x.x.x address is loopback on Linux. The local port stays 0, so the system picks one.
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from_, &local.sin_addr);
        sockaddr_in station{};
        station.sin_family = AF_INET;
        station.sin_port = htons(port_);
        ::inet_pton(AF_INET, "127.0.0.1", &station.sin_addr);
        // A 300 ms receive timeout makes recv return -1 when the station stays silent, so readSome
        // cannot hang.
        timeval wait{0, 300000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // A failed bind or connect returns -1 and is not counted.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&station), sizeof station) != 0) {
            ::close(fd);
            return -1;
        }
        ++connections;
        return fd;
    }
    // Up to `n` bytes, fewer when the station closes or waits.
    static QByteArray readSome(int fd, int n) {
        // Reads in pieces of up to 16 bytes until n bytes are in, or until recv gives 0 (closed)
        // or -1 (timeout or error).
        QByteArray got;
        char buffer[16];
        while (got.size() < n) {
            const ssize_t r = ::recv(fd, buffer, size_t(std::min<qsizetype>(n - got.size(), sizeof buffer)), 0);
            if (r <= 0) break;
            got.append(buffer, r);
        }
        return got;
    }
    void run() {
        std::deque<int> held;
        while (!stop_) {
            const int fd = connectOnce();
            if (fd >= 0) {
                // Silent keeps up to 4 sockets open and closes the oldest when a fifth arrives,
                // sending nothing on any of them.
                if (kind_ == Silent) {
                    held.push_back(fd);
                    if (held.size() > 4) {
                        ::close(held.front());
                        held.pop_front();
                    }
                } else {
                    // Storm skips the challenge and closes right after connecting.
                    if (kind_ != Storm) {
                        const QByteArray challenge = readSome(fd, 5);
                        if (challenge.size() == 5) {
                            ++challenges;
                            // The same computation as answerTo, but over the wrong secret.
                            // ZeroAnswers replaces every answer byte with zero.
                            const quint32 r = qFromLittleEndian<quint32>(challenge.constData() + 1);
                            QByteArray answer = QByteArray("?") + char(8);
                            for (char c : QByteArray("Kx7#pQ2W"))
                                answer.append(kind_ == ZeroAnswers ? '\0' : char((quint32(qint8(c)) * r) % 255));
                            ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
                            const QByteArray reply = readSome(fd, 1);
                            // A digit reply would mean the station admitted the stranger.
                            if (reply.size() == 1 && reply[0] >= '0' && reply[0] <= '9') ++admitted;
                        }
                    }
                    ::close(fd);
                }
            }
            // The 3 ms pause keeps the stream of connections steady between rounds.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Sockets Silent still holds are closed on the way out.
        for (int fd : held) ::close(fd);
    }

    Kind kind_;
    const char* from_;
    quint16 port_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The worst lateness of each timing line the station logged from line `from` on, in ms.
std::vector<double> worstLateness(const QStringList& lines, qsizetype from) {
    // Matches the timing lines for TickA and TickB and captures the number after "the worst".
    static const QRegularExpression timing(QStringLiteral("Timing of \"Tick[AB]\": .*the worst ([0-9.]+) ms"));
    std::vector<double> out;
    for (qsizetype i = from; i < lines.size(); ++i)
        if (const QRegularExpressionMatch m = timing.match(lines[i]); m.hasMatch()) out.push_back(m.captured(1).toDouble());
    // Sorted ascending, so the median and the 90th percentile are read by index.
    std::sort(out.begin(), out.end());
    return out;
}

// The real station program in its window (on the offscreen platform, with its real event
// loop and precise timers) running a battery whose steps change every 25 ms, and strangers
// on the network, one kind after another: clients answering zeros to every challenge, silent
// clients holding connections, a storm of connections closed at once, and clients with a
// wrong secret. Throughout, the control computer gets in within 3 s, no stranger gets in,
// the log stays short, and the battery's timers are as punctual as when the link was idle.
class BusyStationProgram : public ControlLinkProgram {
protected:
    void SetUp() override {
        // The battery skips the welcome screen, then alternates TickA and TickB, 25 ms each, with
        // no end before --run-for.
        writeFile(QStringLiteral("pulse.yaml"),
                  "edition: Pulse\nTag: 1\ncomponents:\n"
                  "  - name: WelcomeScreen\n    class: TQStart\n    Caption: Welcome\n    SkipThis: true\n    NextFrame: TickA\n"
                  "  - name: TickA\n    class: TQInfo\n    Caption: Tick\n    Timeout: 25\n    NextFrame: TickB\n"
                  "  - name: TickB\n    class: TQInfo\n    Caption: Tock\n    Timeout: 25\n    NextFrame: TickA\n");
        // The battery is the work folder itself, run without --headless or --real-time.
        startStation({}, {QStringLiteral("--battery"), work.path(), QStringLiteral("--run-for"), QStringLiteral("120")});
    }
};

TEST_F(BusyStationProgram, StrangersNeitherGetInNorKeepTheControlComputerOutNorDelayTheTest) {

    // The first 2.5 s go unmeasured. The next 2.5 s form the idle sample, which needs over 20
    // timing lines.
    QThread::msleep(2500);
    const qsizetype idleFrom = logTexts().size();
    QThread::msleep(2500);
    const std::vector<double> idle = worstLateness(logTexts(), idleFrom);
    ASSERT_GT(idle.size(), 20u) << logText().right(2000).toStdString();

    const qsizetype busyFrom = logTexts().size();
    // Control-link lines logged before the strangers, so only theirs are counted at the end.
    const qsizetype linkLinesBefore = logTexts().filter(QStringLiteral("Control link: ")).size();
    struct Case {
        const char* what;
        Stranger::Kind kind;
        const char* from;
    };
    // Each stranger uses its own loopback address, so the station sees four different peers.
    for (const Case& c : {Case{"zero answers", Stranger::ZeroAnswers, "127.0.0.2"}, Case{"silent clients", Stranger::Silent, "127.0.0.3"},
                          Case{"a storm of connections", Stranger::Storm, "127.0.0.4"},
                          Case{"a wrong secret", Stranger::WrongSecret, "127.0.0.5"}}) {
        Stranger stranger(c.kind, c.from, port);
        // Three tool runs 300 ms apart under each stranger, and each run must finish within 3 s.
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(300);
            QElapsedTimer took;
            took.start();
            const ToolRun r = tool({});
            EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err.toStdString();
            EXPECT_LT(took.elapsed(), 3000) << c.what;
        }
        // Stopping first joins the thread, so the counters read below are final.
        stranger.stop();
        // More than 20 connections shows the stranger really kept the station busy.
        EXPECT_GT(stranger.connections, 20) << c.what;
        EXPECT_EQ(stranger.admitted, 0) << c.what;
        // Only the kinds that answer read challenges, so only they must have heard at least 10.
        if (c.kind == Stranger::ZeroAnswers || c.kind == Stranger::WrongSecret)
            EXPECT_GE(stranger.challenges, 10) << c.what << ": the station heard it before slowing it down";
    }
    const QStringList lines = logTexts();
    const std::vector<double> busy = worstLateness(lines, busyFrom);
    ASSERT_GT(busy.size(), 20u);
    // 12 = 4 strangers × 3 tool runs, so no stranger was ever accepted.
    EXPECT_EQ(lines.filter(QStringLiteral(" accepted ")).size(), 12);
    // Each stranger's connections are told one by one at first, then once more when it is
    // slowed down, however many it made.
    EXPECT_LT(lines.filter(QStringLiteral("Control link: ")).size() - linkLinesBefore, 4 * 25 + 12 * 3);
    // Indices into the sorted values. For 30 values, the median is element 15 and the 90th
    // percentile is element 27.
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    const auto ninetieth = [](const std::vector<double>& v) { return v[v.size() * 9 / 10]; };
    std::cout << "timer lateness (ms), idle: median " << median(idle) << ", 90th " << ninetieth(idle) << ", worst " << idle.back()
              << "; with strangers: median " << median(busy) << ", 90th " << ninetieth(busy) << ", worst " << busy.back() << "\n";
    // Busy timers may be at most 1 ms later than idle ones at the median.
    EXPECT_LE(median(busy), median(idle) + 1.0);
    // For example, an idle 90th of 0.8 ms allows max(1.6, 2.8) = 2.8 ms, and an idle 90th of 3 ms
    // allows max(6, 5) = 6 ms.
    EXPECT_LE(ninetieth(busy), std::max(2 * ninetieth(idle), ninetieth(idle) + 2.0));
}

// The tool answers only the challenges a station draws: a fake station that sends one that
// would have the answer give the secret away hears nothing from it.
TEST(ControlTool, AChallengeNoStationDrawsIsRefusedAndNothingOfTheSecretIsSent) {
    QTemporaryDir work;
    const QString secret = work.filePath(QStringLiteral("secret.txt"));
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kSecret) + "\n");
    f.close();
    // The fake station runs in this thread, driven by processEvents below.
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    // With challenge 1, each answer byte would equal its secret byte, since c * 1 % 255 = c for
    // these characters. With 255000 or 0, every product is a multiple of 255, so every byte would
    // be zero. All three must be refused.
    for (quint32 challenge : {1u, 255u * 1000u, 0u}) {
        QProcess tool;
        tool.start(kToolProgram, {QStringLiteral("control"), QStringLiteral("127.0.0.1:%1").arg(fake.serverPort()), QStringLiteral("--secret-file"),
                                  secret, QStringLiteral("--timeout"), QStringLiteral("10"), QStringLiteral("session"), QStringLiteral("3")});
        QByteArray heard;
        std::unique_ptr<QTcpSocket> station;
        const QDeadlineTimer deadline(30000);
        while (tool.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            // The server and its socket need event processing here to accept connections and
            // receive bytes.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!station && fake.hasPendingConnections()) {
                station.reset(fake.nextPendingConnection());
                // '?' followed by the challenge as a little-endian 32-bit number, the same layout
                // answerTo reads.
                QByteArray message = QByteArray("?") + QByteArray(4, '\0');
                qToLittleEndian(challenge, message.data() + 1);
                station->write(message);
            }
            if (station) heard += station->readAll();
            // The short wait keeps the loop turning while the tool runs.
            tool.waitForFinished(10);
        }
        // Picks up any bytes that arrived just before the tool exited.
        QCoreApplication::processEvents();
        if (station) heard += station->readAll();
        ASSERT_TRUE(station) << challenge;
        EXPECT_EQ(tool.exitCode(), 1) << challenge;
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("the station sent the challenge %1, which a station never draws").arg(challenge)))
            << err.toStdString();
        // Nothing at all comes back, not even the answer's header.
        EXPECT_TRUE(heard.isEmpty()) << challenge << ": " << heard.toHex().toStdString();
    }
}

// The protected link: the station speaks TLS with its certificate around the same bytes, and
// the tool, given that certificate, fetches the package; given another, it refuses the station
// before sending anything. Nothing of the handshake crosses the network in clear.
class ProtectedLinkProgram : public ControlLinkProgram {
protected:
    void SetUp() override {
        // Two self-signed EC certificates made with the openssl command line. "station" is served,
        // and "other" is the pin that must fail.
        for (const char* name : {"station", "other"}) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=tessivolta-%1").arg(QLatin1String(name)), QStringLiteral("-keyout"),
                           path(QStringLiteral("%1-key.pem").arg(QLatin1String(name))), QStringLiteral("-out"),
                           path(QStringLiteral("%1.pem").arg(QLatin1String(name)))});
            ASSERT_TRUE(openssl.waitForFinished(30000));
            ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        }
        // The certificate and key settings go into the [control] section after the secret.
        startStation("certificate=" + path(QStringLiteral("station.pem")).toUtf8() + "\ncertificate_key=" +
                     path(QStringLiteral("station-key.pem")).toUtf8() + "\n");
    }
};

TEST_F(ProtectedLinkProgram, ThePinnedStationIsSteeredOverTlsAndAnyOtherIsRefused) {
    // The listening line announces the TLS protection.
    EXPECT_TRUE(logText().contains(QStringLiteral("(protected: TLS).")));
    // In clear the station says nothing: no challenge before a TLS handshake.
    auto raw = rawClient();
    // Without a TLS handshake, no challenge comes within 500 ms.
    EXPECT_FALSE(raw->waitBytesFor(1, 500));
    // Answer-shaped bytes sent in clear make the station close the connection, and no '?' was ever
    // sent back.
    raw->send(QByteArray("?") + char(8) + QByteArray(8, '\0'));
    EXPECT_TRUE(raw->waitClosed());
    EXPECT_FALSE(raw->received.contains('?'));

    writeFile(QStringLiteral("results.pmtxt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(70000, '\x5a'));
    writeFile(QStringLiteral("debrief.txt"), "Operator: AB\r\n");
    writeFile(QStringLiteral("testlog.txt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(1000, '\x17'));
    const QStringList pinned{QStringLiteral("--station-certificate"), path(QStringLiteral("station.pem"))};
    // One run sets session 6 and then fetches. Its first output line reports 0, the number at
    // admission.
    ToolRun r = tool(pinned + QStringList{QStringLiteral("session"), QStringLiteral("6"), QStringLiteral("fetch"), path(QStringLiteral("fetched.pmb"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("session number 0"));
    const QByteArray onDisk = readFile(QStringLiteral("results.pmb"));
    ASSERT_FALSE(onDisk.isEmpty());
    EXPECT_TRUE(readFile(QStringLiteral("fetched.pmb")) == onDisk);

    // With the wrong pin, the tool refuses before sending, so session 2 is never set, and the next
    // status still reads 6.
    r = tool({QStringLiteral("--station-certificate"), path(QStringLiteral("other.pem")), QStringLiteral("session"), QStringLiteral("2")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is not the station whose certificate was given"))) << r.err.toStdString();
    r = tool(pinned);
    EXPECT_EQ(r.out, QStringLiteral("session number 6\n")) << r.err.toStdString();
    // Only the two pinned tool runs were accepted; the raw client and the wrong-pin run were not.
    EXPECT_EQ(logTexts().filter(QStringLiteral(" accepted ")).size(), 2);
    EXPECT_FALSE(logText().contains(QLatin1String(kSecret)));
}

}  // namespace
