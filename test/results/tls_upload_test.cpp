// Uploads over FTP with TLS against a real server on loopback (vsftpd that takes logins and
// data only over TLS, with a certificate from the test's own authority): the file arrives
// with the authority given; a wrong authority, and a server without TLS while TLS is
// required, are refused with libcurl's reason, told to the operator, and the files stay
// queued; with TLS only tried, a server without it gets the files and every log says so.

#include "results/upload.h"
#include "results/uploadqueue.h"
#include "support/files.h"
#include "support/ftpserver.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

upload::Server tlsServer(const TlsFtpServer& server, upload::Tls tls, const QString& caFile) {
    upload::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.user = TlsFtpServer::User;
    s.password = TlsFtpServer::Password;
    s.tls = tls;
    s.caFile = caFile;
    s.connectTimeoutS = s.responseTimeoutS = s.stallTimeoutS = 5;
    return s;
}

QString ftpLogOf(const QTemporaryDir& data) { return QString::fromLocal8Bit(readFile(QDir(data.path()).filePath("ftp.log"))); }

}  // namespace

TEST(TlsUpload, WithTheClinicsAuthorityTheFilesGoOverTlsAndNothingSaysClear) {
    TlsFtpServer server;
    if (!server.problem().isEmpty()) GTEST_SKIP() << server.problem().toStdString();
    for (upload::Tls tls : {upload::Tls::Required, upload::Tls::Try}) {
        QTemporaryDir data;
        upload::Queue queue(data.path());
        const QString marker = tls == upload::Tls::Required ? "AB 12-2" : "AB 12-1";
        ASSERT_TRUE(queue.add(marker, {{"results.pmtxt", QByteArray("ZMK\r\n\0x", 7)}, {"testlog.txt", "log"}}).ok());
        const upload::Report report = queue.send(tlsServer(server, tls, server.caFile()));
        EXPECT_EQ(report.logLines, (QStringList{"Success: results.pmtxt", "Success: testlog.txt"}));
        EXPECT_TRUE(report.operatorMessages.isEmpty());
        EXPECT_FALSE(ftpLogOf(data).contains("clear")) << ftpLogOf(data).toStdString();
        // The server takes logins and data only over TLS: the files there prove both.
        const QString folder = server.root() + "/" + upload::folderName(marker);
        EXPECT_EQ(readFile(folder + "/results.pmtxt"), QByteArray("ZMK\r\n\0x", 7));
        EXPECT_EQ(readFile(folder + "/testlog.txt"), "log");
        EXPECT_TRUE(queue.pending().isEmpty());
    }
}

TEST(TlsUpload, AWrongAuthorityIsRefusedWithLibcurlsReasonAndTheFilesWait) {
    TlsFtpServer server;
    if (!server.problem().isEmpty()) GTEST_SKIP() << server.problem().toStdString();
    for (upload::Tls tls : {upload::Tls::Required, upload::Tls::Try}) {
        QTemporaryDir data;
        upload::Queue queue(data.path());
        ASSERT_TRUE(queue.add("S7-1", {{"results.pmtxt", "r"}}).ok());
        const upload::Report report = queue.send(tlsServer(server, tls, server.wrongCaFile()));
        ASSERT_EQ(report.logLines.size(), 1);
        // libcurl's own words for a certificate it cannot trust.
        EXPECT_TRUE(report.logLines[0].startsWith("Connection Failed! (TLS: ")) << report.logLines[0].toStdString();
        EXPECT_TRUE(report.logLines[0].contains("certificate")) << report.logLines[0].toStdString();
        EXPECT_EQ(report.operatorMessages, report.logLines);
        EXPECT_TRUE(ftpLogOf(data).endsWith(report.logLines[0]));
        EXPECT_EQ(queue.pending().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(server.root() + "/S7-1/results.pmtxt"));
    }
}

TEST(TlsUpload, AServerWithoutTlsIsRefusedWhenRequiredAndNamedAsClearWhenTried) {
    FtpServer plain;
    ASSERT_TRUE(plain.started()) << plain.error().toStdString();
    upload::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = plain.port();
    s.connectTimeoutS = s.responseTimeoutS = s.stallTimeoutS = 5;

    QTemporaryDir required;
    upload::Queue waiting(required.path());
    ASSERT_TRUE(waiting.add("S7-1", {{"results.pmtxt", "r"}}).ok());
    s.tls = upload::Tls::Required;
    const upload::Report refused = waiting.send(s);
    ASSERT_EQ(refused.logLines.size(), 1);
    EXPECT_TRUE(refused.logLines[0].startsWith("Connection Failed! (TLS: ")) << refused.logLines[0].toStdString();
    EXPECT_EQ(refused.operatorMessages, refused.logLines);
    EXPECT_EQ(waiting.pending().size(), 1);
    // The password never went: the server saw no login.
    EXPECT_FALSE(plain.commandLog().contains("PASS")) << plain.commandLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(plain.root() + "/S7-1"));

    QTemporaryDir tried;
    s.tls = upload::Tls::Try;
    const upload::Report clear = upload::transmit(s, "S8-1", {{"results.pmtxt", "r"}, {"testlog.txt", "l"}}, tried.path());
    EXPECT_EQ(clear.logLines, (QStringList{"Success: results.pmtxt", "Success: testlog.txt"}));
    // Said for each file that went, in the session log and in "ftp.log".
    EXPECT_EQ(clear.sessionLogLines.filter("Sent in the clear").size(), 2) << clear.sessionLogLines.join('\n').toStdString();
    EXPECT_TRUE(ftpLogOf(tried).startsWith("Sent in the clear: the server offers no TLS, so the FTP password and results.pmtxt went"));

    // Off: asked for, so not noted.
    s.tls = upload::Tls::Off;
    EXPECT_TRUE(upload::transmit(s, "S9-1", {{"results.pmtxt", "r"}}, tried.path()).sessionLogLines.filter("clear").isEmpty());
}
