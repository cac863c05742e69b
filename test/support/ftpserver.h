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
    // A writable server that answers `when` ("greeting": the connection; or a command such
    // as "STOR") with the reply `reply` ("452 Insufficient storage.") and nothing else.
    struct Refusal {
        QString when;
        QString reply;
    };
    explicit FtpServer(const Refusal& refusal);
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
    void start(const QStringList& args, int port);
    QTemporaryDir root_;
    QTemporaryDir logFile_;  // holds the server's log, apart from the folder it serves
    QProcess process_;
    int port_ = 0;
    QString error_;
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

// A real FTP-over-TLS server on loopback: vsftpd from a configuration of its own, run as
// the user who starts it (its system service is never involved), anonymous logins only and
// only over TLS (control and data connections), serving a temporary folder. Its
// certificate, for 127.0.0.1, is signed by a certificate authority made for the test; a
// second authority that signed nothing stands for a wrong one.
class TlsFtpServer {
public:
    static constexpr char User[] = "anonymous";
    static constexpr char Password[] = "station@tessivolta.invalid";

    TlsFtpServer();
    ~TlsFtpServer();
    // Empty when the server runs; otherwise why not (vsftpd not installed: skip).
    const QString& problem() const { return problem_; }
    int port() const { return port_; }
    QString root() const;
    QString caFile() const;       // the authority that signed the server's certificate
    QString wrongCaFile() const;  // one that did not

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString problem_;
};
