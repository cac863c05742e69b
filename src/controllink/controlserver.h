#pragma once
// The station's side of the control-computer link: a TCP server that serves one control
// computer at a time. A new client gets a challenge drawn from the operating system's random
// source and must answer it within a deadline; only then are its one-byte commands obeyed
// (session number, operator menu entries, fetch the results package, calibration, close the
// program, power off). Files go out in pieces as the socket takes them, and a failure report
// never cuts into a file. Whatever a client does wrong is logged and ends that client only;
// the battery runs on and the next client is accepted.
//
// Strangers are kept from holding the link: until one client has answered, several
// handshakes may be under way (a few from each address), so a silent client cannot keep the
// control computer out; an address whose connections keep failing the handshake is slowed
// down, its further connections closed at once until its wait is over. Nothing here ever
// waits: the link is served between the battery's events. The log tells each address's
// first connections of a period one by one and sums up the rest once a period.
//
// With a certificate and its key the link is protected: TLS around the same bytes.
//
// While a server exists, the host's failure reports ("Failed to write results to disk.")
// go to the authenticated control computer instead of a message box.

#include "controlprotocol.h"
#include "engine/dialogs.h"
#include "results/erroror.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MulBase;
class QFile;
class QTcpSocket;

class ControlServer : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QHostAddress address = QHostAddress::Any;
        quint16 port = controlwire::kDefaultPort;  // 0: any free port
        QByteArray secret;                         // 8 printable characters
        // How long a new client has to answer the challenge (and, on the protected link,
        // to finish the TLS handshake before it).
        int answerTimeoutMs = 5000;
        // How much a client may send before its answer is complete.
        int maxBytesBeforeAnswer = 4096;
        // Handshakes under way at once: from one address, and from all. A newer connection
        // takes the place of the oldest one (of the busiest address when all are taken).
        int handshakesPerAddress = 2;
        int handshakesAtOnce = 16;
        // After this many connections from one address that did not complete the handshake,
        // the address may try again only after a wait: 1 s, doubling with each further
        // failure up to `longestWaitMs`. A completed handshake clears its record.
        int failuresBeforeSlowing = 10;
        int longestWaitMs = 60000;
        // Each address's first connections in a period are logged one by one, the rest are
        // summed up in one line at the end of the period.
        int connectionsLoggedPerPeriod = 10;
        int logPeriodMs = 60000;
        // The protected link: the station's certificate and key. Unset: the plain link.
        std::optional<QSslConfiguration> tls;
    };
    // Makes the results package under the given file name and returns its path, or the
    // error that stopped it.
    using MakePackage = std::function<ErrorOr<QString>(const QString& fileName)>;
    // The name the package is made and sent under.
    static constexpr const char* kPackageName = "results.pmb";

    // The protected link's settings from the station's certificate and private key (PEM
    // files, the key unencrypted); nothing, with the reason, when they cannot be used.
    static std::optional<QSslConfiguration> tlsFromFiles(const QString& certificateFile, const QString& keyFile, QString& error);

    ControlServer(MulBase& host, Settings settings, MakePackage makePackage, QObject* parent = nullptr);
    ~ControlServer() override;

    // Starts listening; false, with the reason, when the secret is not valid or the address
    // cannot be bound. Logs where it listens.
    bool listen(QString& error);
    bool isListening() const;
    quint16 serverPort() const;

    // A client is being served and has passed the handshake.
    bool IsControlAuthenticated() const;
    // A connection is held: a client being served, or a handshake under way.
    bool hasClient() const { return bool(client_) || !pending_.empty(); }
    // Sends the file at `path` to the authenticated client under `name`, after whatever is
    // already queued. False, logged, when there is no such client or the file cannot be sent.
    bool QueueFile(const QString& path, const QString& name);
    // Sends a failure report to the authenticated client; false when there is none.
    bool reportFailure(const QString& text);

private:
    struct Outgoing;
    struct Client;
    // What the link remembers of an address whose connections did not all succeed.
    struct AddressRecord {
        int failures = 0;          // handshakes not completed since the last one that was
        qint64 waitUntilMs = 0;    // while slowed down: connections before this are closed
        qint64 lastSeenMs = 0;
        bool slowedLogged = false;
        int loggedThisPeriod = 0;  // connections told one by one in this period
        int unlogged = 0;          // connections of this period summed up at its end
        int refusedWhileSlowed = 0;
    };
    class Listener;

    void acceptConnections();
    void admit(QTcpSocket* socket);
    void sendChallenge(Client& c);
    void readFrom(QTcpSocket* socket);
    void socketDisconnected(QTcpSocket* socket);
    void socketError(QTcpSocket* socket);
    void answerDeadlinesPassed();
    void armAnswerDeadline();
    void endOfLogPeriod();
    // Works through the served client's received bytes; never nested.
    void process();
    // A handshake under way with this socket, or null.
    Client* pendingFor(QTcpSocket* socket) const;
    // The handshake: false while the answer is still incomplete or when it was wrong.
    bool takeAnswer(Client& c);
    // Ends a handshake under way that did not succeed: `why` goes to the log (when this
    // connection is told one by one), the address counts one more failure.
    void dropPending(Client* c, const QString& why);
    void promote(Client* c);
    AddressRecord& recordOf(const QString& address);
    // Whether a connection from this address is told in the log one by one; counts it.
    bool tellsConnection(AddressRecord& r);
    void countFailure(const QString& address);
    void obey(char command);
    void jumpToMenuEntry(int entry);
    void fetchPackage();
    // Puts as much of the send queue into the socket as it takes without piling up.
    void pump();
    // Ends the served client (its socket goes, its queue with it).
    void dropClient();
    void log(const QString& text);
    // A message box for the station's operator, opened after the current event.
    void showLater(const QString& text, const QString& caption, MessageIcon icon);
    void communicationError(const QString& text);

    MulBase& host_;
    Settings settings_;
    MakePackage makePackage_;
    std::unique_ptr<Listener> server_;
    QTimer answerDeadline_;
    QTimer logPeriod_;
    QElapsedTimer clock_;
    std::unique_ptr<Client> client_;              // the one being served, answered
    std::vector<std::unique_ptr<Client>> pending_;  // handshakes under way, oldest first
    QHash<QString, AddressRecord> addresses_;
    bool processing_ = false;
    bool pumping_ = false;
};
