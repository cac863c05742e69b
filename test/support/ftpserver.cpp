#include "ftpserver.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a loopback socket to a free port; the socket stays open (and the port taken) until
// it is closed.
int bindLoopback(int& port) {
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

}  // namespace

FtpServer::FtpServer(Mode mode) {
    int port = 0;
    const int probe = bindLoopback(port);
    if (probe < 0) {
        error_ = QStringLiteral("no free loopback port");
        return;
    }
    close(probe);
    QStringList args{QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("-p"), QString::number(port), QStringLiteral("-d"), root_.path(),
                     QStringLiteral("-u"), QLatin1String(User), QStringLiteral("-P"), QLatin1String(Password)};
    if (mode == Mode::Writable) args << QStringLiteral("-w");
    args << QStringLiteral("-D");  // log every command
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Debian's own Python has the module; another python3 on the path may not.
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (process_.state() == QProcess::NotRunning) break;
        if (accepts(port)) {
            port_ = port;
            return;
        }
        QThread::msleep(50);
    }
    process_.waitForFinished(100);
    error_ = QStringLiteral("pyftpdlib did not start: ") + QString::fromLocal8Bit(process_.readAll());
}

QString FtpServer::commandLog() {
    process_.waitForReadyRead(200);
    log_ += QString::fromLocal8Bit(process_.readAll());
    return log_;
}

FtpServer::~FtpServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(3000);
    }
}

SilentServer::SilentServer() {
    fd_ = bindLoopback(port_);
    if (fd_ >= 0 && listen(fd_, 8) != 0) port_ = 0;
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) close(fd_);
}

int closedPort() {
    int port = 0;
    const int fd = bindLoopback(port);
    if (fd >= 0) close(fd);
    return port;
}
