#pragma once
// A real FTP server on loopback for upload tests: pyftpdlib serving a temporary folder, with
// one user. It can be started read-only (every upload refused). Beside it, two ways for a
// server to fail: a port where nothing listens, and a server that accepts the connection
// and never says a word.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FtpServer {
public:
    static constexpr char User[] = "qowlemet";
    static constexpr char Password[] = "K'ppR584";

    enum class Mode { Writable, ReadOnly };
    explicit FtpServer(Mode mode = Mode::Writable);
    ~FtpServer();

    // False (with the reason in error()) if the server did not come up.
    bool started() const { return port_ > 0; }
    const QString& error() const { return error_; }
    int port() const { return port_; }
    // The folder the server serves (the user's root).
    QString root() const { return root_.path(); }
    // What the server logged so far, every command it received included.
    QString commandLog();

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
    QString error_;
    QString log_;
};

// A listening socket that takes connections and never answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening on it.
int closedPort();
