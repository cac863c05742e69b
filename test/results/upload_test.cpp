// Uploads against a real FTP server on loopback (pyftpdlib): files land unchanged in the
// subject's folder and never over a file already there, a refused login, a server that is
// down or one that never answers each end with their "ftp.log" line within the time-outs,
// refusals carry the server's reply number, and the queue keeps what the server has not
// taken for the next try, oldest first.

#include "support/files.h"
#include "results/upload.h"
#include "results/uploadqueue.h"
#include "support/ftpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bytes a text-mode transfer would change: line ends of both kinds and a zero byte.
const QByteArray kBinary = QByteArray("ZMK ENCODED 02\r\n", 16) + QByteArray("a\nb\r\nc\0d\r", 10) + QByteArray(70000, '\x7f');

upload::Server serverAt(int port) {
    upload::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutS = 3;
    s.responseTimeoutS = 3;
    s.stallTimeoutS = 3;
    // pyftpdlib offers no TLS; what the station says then is tested against a TLS server.
    s.tls = upload::Tls::Off;
    return s;
}

class UploadTest : public ::testing::Test {
protected:
    QString ftpLog() const { return QString::fromLocal8Bit(readFile(QDir(data_.path()).filePath("ftp.log"))); }
    QTemporaryDir data_;
};

}  // namespace

TEST(UploadFolder, IsTheMarkerWithoutSpaces) {
    EXPECT_EQ(upload::folderName("AB 12-2"), "AB12-2");
    EXPECT_EQ(upload::folderName(" S 7 -1 "), "S7-1");
}

TEST_F(UploadTest, BothFilesArriveUnchangedInTheSubjectsFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const std::vector<upload::File> files{{"results.pmtxt", kBinary}, {"testlog.txt", kBinary + "log"}};
    const upload::Report report = upload::transmit(serverAt(server.port()), "AB 12-2", files, data_.path());
    EXPECT_EQ(report.logLines, (QStringList{"Success: results.pmtxt", "Success: testlog.txt"}));
    EXPECT_TRUE(report.operatorMessages.isEmpty());
    EXPECT_EQ(readFile(server.root() + "/AB12-2/results.pmtxt"), kBinary);
    EXPECT_EQ(readFile(server.root() + "/AB12-2/testlog.txt"), kBinary + "log");
    EXPECT_EQ(ftpLog(), "Success: results.pmtxt\r\n\r\nSuccess: testlog.txt");
    // Binary transfers: a server that converts line ends in text mode would alter the files.
    const QString commands = server.commandLog();
    EXPECT_TRUE(commands.contains("TYPE I")) << commands.toStdString();
    EXPECT_FALSE(commands.contains("TYPE A")) << commands.toStdString();

    // The same subject and session again: the server's copy stays, the new file takes the next
    // free number, and the log says the name used. Nothing is left under a temporary name.
    for (const char* expected : {"results (2).pmtxt", "results (3).pmtxt"}) {
        const upload::Report again = upload::transmit(serverAt(server.port()), "AB 12-2", {{"results.pmtxt", expected}}, data_.path());
        EXPECT_EQ(again.logLines, QStringList{QStringLiteral("Success: ") + expected});
        EXPECT_TRUE(again.sessionLogLines.contains(QStringLiteral("The server's folder held results.pmtxt already: stored as %1.").arg(expected)))
            << again.sessionLogLines.join('\n').toStdString();
        EXPECT_EQ(readFile(server.root() + "/AB12-2/" + expected), expected);
    }
    EXPECT_EQ(readFile(server.root() + "/AB12-2/results.pmtxt"), kBinary);
    EXPECT_EQ(QDir(server.root() + "/AB12-2").entryList(QDir::Files, QDir::Name),
              (QStringList{"results (2).pmtxt", "results (3).pmtxt", "results.pmtxt", "testlog.txt"}));
}

TEST_F(UploadTest, ASubjectIdWithASlashStaysInOneFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const upload::Report report = upload::transmit(serverAt(server.port()), "../x/y-1", {{"results.pmtxt", "r"}}, data_.path());
    EXPECT_EQ(report.logLines, QStringList{"Success: results.pmtxt"});
    // One folder, neither hidden nor a step up: "..", "/" and a leading dot become '_'.
    EXPECT_EQ(QDir(server.root()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"___x_y-1"});
}

TEST_F(UploadTest, RefusedStoreIsReportedToTheOperatorAndTheSecondFileIsStillTried) {
    FtpServer server(FtpServer::Mode::ReadOnly);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const upload::Report report =
        upload::transmit(serverAt(server.port()), "S7-1", {{"results.pmtxt", "r"}, {"testlog.txt", "l"}}, data_.path());
    ASSERT_EQ(report.logLines.size(), 2);
    // pyftpdlib refuses both the folder and the file with 550; libcurl's reason follows.
    EXPECT_TRUE(report.logLines[0].startsWith("Error Number: 550. Hex: 226 (")) << report.logLines[0].toStdString();
    EXPECT_TRUE(report.logLines[1].startsWith("Error Number: 550. Hex: 226 (")) << report.logLines[1].toStdString();
    EXPECT_EQ(report.operatorMessages, report.logLines);
}

TEST_F(UploadTest, FailuresToReachTheServerEndWithConnectionFailedWithinTheTimeouts) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    upload::Server wrongPassword = serverAt(server.port());
    wrongPassword.password = "wrong";
    // Long enough to hear the refusal (libcurl counts the login as part of connecting).
    wrongPassword.connectTimeoutS = wrongPassword.responseTimeoutS = wrongPassword.stallTimeoutS = 6;
    struct Case {
        const char* what;
        upload::Server server;
        const char* reason;  // in the line, after "Connection Failed!"
    };
    for (const Case& c : {Case{"no server set", upload::Server{}, "no upload server is set"}, Case{"refused login", wrongPassword, "530"},
                          Case{"server down", serverAt(closedPort()), "onnect"}, Case{"server silent", serverAt(silent.port()), "imeout"}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(QDir(data_.path()).filePath("ftp.log"));
        QElapsedTimer t;
        t.start();
        const upload::Report report = upload::transmit(c.server, "S7-1", {{"results.pmtxt", "r"}}, data_.path());
        ASSERT_EQ(report.logLines.size(), 1);
        EXPECT_TRUE(report.logLines[0].startsWith("Connection Failed! (")) << report.logLines[0].toStdString();
        EXPECT_TRUE(report.logLines[0].contains(c.reason)) << report.logLines[0].toStdString();
        EXPECT_TRUE(report.operatorMessages.isEmpty());
        EXPECT_EQ(ftpLog(), report.logLines[0]);
        // Three seconds each to connect and to hear from the server; pyftpdlib answers a wrong
        // password after three.
        EXPECT_LT(t.elapsed(), 12000);
    }
    EXPECT_TRUE(QDir(server.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(UploadTest, FtpLogKeepsTheFirst255BytesAndTheLatestMessage) {
    for (int i = 0; i < 40; ++i) upload::appendLog(data_.path(), QStringLiteral("Success: results%1.pmtxt").arg(i));
    const QByteArray log = readFile(QDir(data_.path()).filePath("ftp.log"));
    const QByteArray last = "Success: results39.pmtxt";
    EXPECT_TRUE(log.endsWith("\r\n\r\n" + last));
    EXPECT_EQ(log.size(), 255 + 4 + last.size());
    EXPECT_TRUE(log.startsWith("Success: results0.pmtxt\r\n\r\nSuccess: results1.pmtxt"));
}

TEST_F(UploadTest, RefusalsAreLoggedWithTheirNumbersAndTheFilesStayQueued) {
    struct Case {
        FtpServer::Refusal refusal;
        int number;
        bool operatorTold;  // a refused file is shown; a server that is not reached only logged
    };
    for (const Case& c : {Case{{"greeting", "421 Too many connections, try again later."}, 421, false},
                          Case{{"STOR", "450 File busy."}, 450, true},
                          Case{{"STOR", "452 Insufficient storage space."}, 452, true},
                          Case{{"MKD", "553 Folder name not allowed."}, 553, true}}) {
        SCOPED_TRACE(c.refusal.reply.toStdString());
        QTemporaryDir data;
        FtpServer server(c.refusal);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        upload::Queue queue(data.path());
        ASSERT_TRUE(queue.add("S7-1", {{"results.pmtxt", "r"}}).ok());
        const upload::Report report = queue.send(serverAt(server.port()));
        ASSERT_EQ(report.logLines.size(), 1);
        EXPECT_TRUE(report.logLines[0].contains(QString::number(c.number))) << report.logLines[0].toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(readFile(QDir(data.path()).filePath("ftp.log"))).endsWith(report.logLines[0]));
        EXPECT_EQ(report.operatorMessages.size(), c.operatorTold ? 1 : 0);
        EXPECT_FALSE(report.allStored);
        EXPECT_EQ(queue.pending().size(), 1);
        EXPECT_TRUE(QDir(server.root()).entryList({"*.pmtxt"}, QDir::Files).isEmpty());
    }
}

TEST_F(UploadTest, TheQueueKeepsSessionsUntilTheServerTakesThemOldestFirst) {
    upload::Queue queue(data_.path());
    ASSERT_TRUE(queue.add("S1-1", {{"results.pmtxt", "one"}, {"testlog.txt", "log one"}}).ok());
    ASSERT_TRUE(queue.add("S2-1", {{"results.pmtxt", "two"}}).ok());

    // The server is down: the oldest entry is tried, the rest wait, nothing is lost.
    const upload::Report down = queue.send(serverAt(closedPort()));
    EXPECT_FALSE(down.reached);
    ASSERT_GE(down.sessionLogLines.size(), 2);
    EXPECT_TRUE(down.sessionLogLines[0].startsWith("Upload to S1-1/, try 1")) << down.sessionLogLines[0].toStdString();
    EXPECT_TRUE(down.sessionLogLines.last().contains("1 more queued upload(s) wait")) << down.sessionLogLines.join('\n').toStdString();
    EXPECT_TRUE(ftpLog().contains("Upload to S1-1/, try 1 (queued as ")) << ftpLog().toStdString();
    EXPECT_TRUE(ftpLog().contains("\r\n\r\nConnection Failed! (")) << ftpLog().toStdString();
    EXPECT_EQ(queue.pending().size(), 2);

    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const upload::Report up = queue.send(serverAt(server.port()));
    EXPECT_TRUE(up.allStored && up.reached);
    QStringList tries;
    for (const QString& line : up.sessionLogLines)
        if (line.startsWith("Upload to ")) tries << line.section(" (", 0, 0);
    EXPECT_EQ(tries, (QStringList{"Upload to S1-1/, try 2", "Upload to S2-1/, try 1"}));
    EXPECT_EQ(readFile(server.root() + "/S1-1/results.pmtxt"), "one");
    EXPECT_EQ(readFile(server.root() + "/S1-1/testlog.txt"), "log one");
    EXPECT_EQ(readFile(server.root() + "/S2-1/results.pmtxt"), "two");
    EXPECT_TRUE(queue.pending().isEmpty());
    // Nothing is removed from the station: the sent entries are kept whole.
    const QStringList sent = QDir(queue.sentFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(readFile(queue.sentFolder() + "/" + sent[0] + "/results.pmtxt"), "one");
    EXPECT_EQ(readFile(queue.sentFolder() + "/" + sent[1] + "/results.pmtxt"), "two");

    // A later try has nothing to send and sends nothing twice.
    EXPECT_TRUE(queue.send(serverAt(server.port())).sessionLogLines.isEmpty());
    EXPECT_EQ(QDir(server.root() + "/S1-1").entryList(QDir::Files).size(), 2);
}
