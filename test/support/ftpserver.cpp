/*
 * Starts throwaway FTP servers on loopback for tests, plus two broken endpoints beside them.
 * freePort gets a free port by binding port 0 and releasing it. The server process is started on
 * that port, and waitForPort polls with plain connects until the port accepts or the process
 * exits. Only then is port_ set, so a zero port means failure, with error_ or problem_ saying why.
 * FtpServer runs pyftpdlib, either with its stock command line or with an inline script that swaps
 * one reply; TlsFtpServer first makes a test certificate authority and a signed server certificate
 * with openssl, then writes a vsftpd configuration and runs it.
 */
#include "ftpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a loopback socket to a free port; the socket stays open (and the port taken) until
// it is closed.
int bindLoopback(int& port) {
    // The zeroed address has port 0, so bind lets the kernel choose a free port, which getsockname
    // then reads back. On any failure the socket is closed and `port` is set to 0, so callers can
    // test either the return value or the port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) close(fd);
        port = 0;
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A successful blocking connect means something listens on `port`; the socket is closed at once,
// so the server only sees one connection that ends immediately.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// The probe socket is closed before returning so the server process can bind the port itself; 0
// means no socket could be bound.
int freePort() {
    int port = 0;
    const int probe = bindLoopback(port);
    if (probe >= 0) close(probe);
    return probe < 0 ? 0 : port;
}

// Waits until `port` accepts connections while `process` runs.
bool waitForPort(QProcess& process, int port) {
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms for up to 10 seconds of wall-clock time; a process that has already exited
    // is reported at once instead of waiting out the limit.
    while (t.elapsed() < 10000) {
        if (process.state() == QProcess::NotRunning) return false;
        if (accepts(port)) return true;
        QThread::msleep(50);
    }
    return false;
}

// pyftpdlib with one reply replaced: the greeting, or the answer to one command.
constexpr char kRefusingServer[] = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
port, root, user, password, when, reply = sys.argv[1:7]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
class Handler(FTPHandler):
    def handle(self):
        if when == 'greeting':
            self.push(reply + '\r\n')
            self.close_when_done()
            return
        super().handle()
    def pre_process_command(self, line, cmd, arg):
        if cmd == when:
            self.respond(reply)
            return
        super().pre_process_command(line, cmd, arg)
Handler.authorizer = authorizer
FTPServer(('127.0.0.1', int(port)), Handler).serve_forever()
)";

}  // namespace

FtpServer::FtpServer(Mode mode) {
    const int port = freePort();
    QStringList args{QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("-p"), QString::number(port), QStringLiteral("-d"), root_.path(),
                     QStringLiteral("-u"), QLatin1String(User), QStringLiteral("-P"), QLatin1String(Password)};
    // pyftpdlib's -w gives the user write permissions; without it the user can only read, which is
    // what Mode::ReadOnly relies on to refuse every upload.
    if (mode == Mode::Writable) args << QStringLiteral("-w");
    args << QStringLiteral("-D");  // log every command
    start(args, port);
}

FtpServer::FtpServer(const Refusal& refusal) {
    const int port = freePort();
    // The inline script takes its arguments as sys.argv[1:7] in the order port, root, user,
    // password, when, reply, so this list must keep that order.
    start({QStringLiteral("-c"), QLatin1String(kRefusingServer), QString::number(port), root_.path(), QLatin1String(User),
           QLatin1String(Password), refusal.when, refusal.reply},
          port);
}

void FtpServer::start(const QStringList& args, int port) {
    // A port of 0 from freePort means nothing is started; port_ stays 0, so started() is false and
    // error() gives this text.
    if (port <= 0) {
        error_ = QStringLiteral("no free loopback port");
        return;
    }
    // The server's log goes to a file: a pipe nobody reads while a test runs would fill up
    // and stop the server in the middle of a busy test.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // The log lives in logFile_'s folder rather than root_, so listings of the served folder never
    // include it.
    process_.setStandardOutputFile(logFile_.path() + QStringLiteral("/server.log"));
    // Debian's own Python has the module; another python3 on the path may not.
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    // Only a server that accepts connections gets port_; otherwise the process exited or the 10 s
    // ran out, and port_ stays 0.
    if (waitForPort(process_, port)) {
        port_ = port;
        return;
    }
    // A short wait lets an exiting process finish before its log is copied into the error text.
    process_.waitForFinished(100);
    error_ = QStringLiteral("pyftpdlib did not start: ") + commandLog();
}

// Reads the whole log on each call, not just what is new, after a fixed 200 ms pause; empty when
// the file cannot be opened, as when start() returned before launching anything.
QString FtpServer::commandLog() {
    QThread::msleep(200);  // the server writes its last lines
    QFile log(logFile_.path() + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

FtpServer::~FtpServer() {
    // Only a running process is stopped: terminate first, kill if it has not exited within three
    // seconds, then wait again so it has ended before the QProcess member is destroyed.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(3000);
    }
}

// listen() lets the kernel complete connections into a backlog of 8 without any accept, so clients
// connect and then wait for a greeting that never comes. A failed listen zeroes port_ but keeps
// fd_ for the destructor to close; a failed bind leaves fd_ at -1 and port_ at 0.
SilentServer::SilentServer() {
    fd_ = bindLoopback(port_);
    if (fd_ >= 0 && listen(fd_, 8) != 0) port_ = 0;
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) close(fd_);
}

// Binds to learn a port the kernel considers free, then closes it without listening, so
// connections to it are refused; 0 if no socket could be bound.
int closedPort() {
    int port = 0;
    const int fd = bindLoopback(port);
    if (fd >= 0) close(fd);
    return port;
}

namespace {

// Runs openssl in `dir`, so the relative key and certificate names in `args` are created there.
// Success needs a normal exit with code 0 within 30 seconds; otherwise `problem` gets the command
// line and its merged output, and on success it is left untouched.
bool runOpenssl(const QStringList& args, const QString& dir, QString& problem) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    problem = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
    return false;
}

}  // namespace

TlsFtpServer::TlsFtpServer() {
    const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
    // A missing vsftpd is reported through problem_ with port_ left at 0.
    if (!QFileInfo(vsftpd).isExecutable()) {
        problem_ = QStringLiteral("vsftpd is not installed (./do test installs it)");
        return;
    }
    const QDir d(dir_.path());
    // The configuration names this folder as the anonymous root, so it must exist before vsftpd
    // starts.
    QDir().mkpath(d.filePath(QStringLiteral("root")));
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(d.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0) problem_ = QStringLiteral("no scratch folder");
    ext.close();
    // The chain stops at the first failure, and that runOpenssl call fills problem_. The CA must
    // exist before it signs the server request; the second, self-signed authority signs nothing.
    // Keys are unencrypted EC keys (-nodes), so vsftpd reads them without a passphrase, and the
    // certificates last two days.
    if (!problem_.isEmpty() ||
        !runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Test clinic CA")},
                    d.path(), problem_) ||
        !runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("wrong.key"), QStringLiteral("-out"), QStringLiteral("wrong.pem"),
                                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Another CA")},
                    d.path(), problem_) ||
        !runOpenssl(QStringList{QStringLiteral("req")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                    d.path(), problem_) ||
        !runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"), QStringLiteral("-CA"),
                     QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                     QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                    d.path(), problem_))
        return;
    const int port = freePort();
    // background=NO keeps vsftpd in the foreground, so QProcess tracks it and the destructor can
    // stop it; the protocol log goes to vsftpd.log in the scratch folder.
    const QString config = QStringLiteral(
                               "listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                               // The launching user serves the folder itself: no system user, no chroot.
                               "run_as_launching_user=YES\nseccomp_sandbox=NO\n"
                               "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nanon_root=%2\n"
                               "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                               "anon_other_write_enable=YES\nanon_umask=022\n"
                               // TLS on the control and the data connections, or no login at all.
                               "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                               "require_ssl_reuse=NO\nrsa_cert_file=%3\nrsa_private_key_file=%4\n"
                               "log_ftp_protocol=YES\nvsftpd_log_file=%5\n")
                               .arg(port)
                               .arg(d.filePath(QStringLiteral("root")), d.filePath(QStringLiteral("server.pem")),
                                    d.filePath(QStringLiteral("server.key")), d.filePath(QStringLiteral("vsftpd.log")));
    QFile conf(d.filePath(QStringLiteral("vsftpd.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(config.toUtf8()) < 0) {
        problem_ = QStringLiteral("the vsftpd configuration cannot be written");
        return;
    }
    conf.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // vsftpd's own output goes to vsftpd.out, which becomes part of problem_ if the port never
    // accepts.
    process_.setStandardOutputFile(d.filePath(QStringLiteral("vsftpd.out")));
    process_.start(vsftpd, {conf.fileName()});
    // As with FtpServer, port_ is set only once the port accepts connections.
    if (waitForPort(process_, port)) {
        port_ = port;
        return;
    }
    process_.waitForFinished(100);
    QFile out(d.filePath(QStringLiteral("vsftpd.out")));
    problem_ = QStringLiteral("vsftpd did not start: ") + QString::fromLocal8Bit(out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray());
}

TlsFtpServer::~TlsFtpServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(3000);
    }
}

// These paths are built from dir_ alone, so they are returned whether or not the constructor
// managed to create the files.
QString TlsFtpServer::root() const { return QDir(dir_.path()).filePath(QStringLiteral("root")); }
QString TlsFtpServer::caFile() const { return QDir(dir_.path()).filePath(QStringLiteral("ca.pem")); }
QString TlsFtpServer::wrongCaFile() const { return QDir(dir_.path()).filePath(QStringLiteral("wrong.pem")); }
