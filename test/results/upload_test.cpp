// Uploads against a real FTP server on loopback (pyftpdlib): files land unchanged in the
// subject's folder, and a refused login, a server that is down or one that never answers
// each end with their "ftp.log" line within the time-outs.

#include "support/files.h"
#include "results/upload.h"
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

    // A second session of the same subject: the folder exists already, the files are replaced.
    const upload::Report again = upload::transmit(serverAt(server.port()), "AB 12-2", {{"results.pmtxt", "new"}}, data_.path());
    EXPECT_EQ(again.logLines, QStringList{"Success: results.pmtxt"});
    EXPECT_EQ(readFile(server.root() + "/AB12-2/results.pmtxt"), "new");
}

TEST_F(UploadTest, ASubjectIdWithASlashStaysInOneFolder) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const upload::Report report = upload::transmit(serverAt(server.port()), "../x/y-1", {{"results.pmtxt", "r"}}, data_.path());
    EXPECT_EQ(report.logLines, QStringList{"Success: results.pmtxt"});
    EXPECT_EQ(QDir(server.root()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{".._x_y-1"});
}

TEST_F(UploadTest, RefusedStoreIsReportedToTheOperatorAndTheSecondFileIsStillTried) {
    FtpServer server(FtpServer::Mode::ReadOnly);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const upload::Report report =
        upload::transmit(serverAt(server.port()), "S7-1", {{"results.pmtxt", "r"}, {"testlog.txt", "l"}}, data_.path());
    ASSERT_EQ(report.logLines.size(), 2);
    // pyftpdlib refuses both the folder and the file with 550.
    EXPECT_EQ(report.logLines[0], "Error Number: 550. Hex: 226");
    EXPECT_EQ(report.logLines[1], "Error Number: 550. Hex: 226");
    EXPECT_EQ(report.operatorMessages, report.logLines);
}

TEST_F(UploadTest, FailuresToReachTheServerEndWithConnectionFailedWithinTheTimeouts) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    upload::Server wrongPassword = serverAt(server.port());
    wrongPassword.password = "wrong";
    struct Case {
        const char* what;
        upload::Server server;
    };
    for (const Case& c : {Case{"no server set", upload::Server{}}, Case{"refused login", wrongPassword},
                          Case{"server down", serverAt(closedPort())}, Case{"server silent", serverAt(silent.port())}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(QDir(data_.path()).filePath("ftp.log"));
        QElapsedTimer t;
        t.start();
        const upload::Report report = upload::transmit(c.server, "S7-1", {{"results.pmtxt", "r"}}, data_.path());
        EXPECT_EQ(report.logLines, QStringList{"Connection Failed!"});
        EXPECT_TRUE(report.operatorMessages.isEmpty());
        EXPECT_EQ(ftpLog(), "Connection Failed!");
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
