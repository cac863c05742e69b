#pragma once
// The station's side of the control-computer link: a TCP server that serves one control
// computer at a time. A new client gets a challenge drawn from the operating system's random
// source and must answer it within a deadline; only then are its one-byte commands obeyed
// (session number, operator menu entries, fetch the results package, calibration, close the
// program, power off). Files go out in pieces as the socket takes them, and a failure report
// never cuts into a file. Whatever a client does wrong is logged and ends that client only;
// the battery runs on and the next client is accepted.
//
// While a server exists, the host's failure reports ("Failed to write results to disk.")
// go to the authenticated control computer instead of a message box.

#include "controlprotocol.h"
#include "engine/dialogs.h"
#include "results/erroror.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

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
        // How long a new client has to answer the challenge.
        int answerTimeoutMs = 10000;
        // How much a client may send before its answer is complete.
        int maxBytesBeforeAnswer = 4096;
    };
    // Makes the results package under the given file name and returns its path, or the
    // error that stopped it.
    using MakePackage = std::function<ErrorOr<QString>(const QString& fileName)>;
    // The name the package is made and sent under.
    static constexpr const char* kPackageName = "results.pmb";

    ControlServer(MulBase& host, Settings settings, MakePackage makePackage, QObject* parent = nullptr);
    ~ControlServer() override;

    // Starts listening; false, with the reason, when the secret is not valid or the address
    // cannot be bound. Logs where it listens.
    bool listen(QString& error);
    bool isListening() const { return server_.isListening(); }
    quint16 serverPort() const { return server_.serverPort(); }

    // A client is being served and has passed the handshake.
    bool IsControlAuthenticated() const;
    // A client is being served (answered or not).
    bool hasClient() const { return bool(client_); }
    // Sends the file at `path` to the authenticated client under `name`, after whatever is
    // already queued. False, logged, when there is no such client or the file cannot be sent.
    bool QueueFile(const QString& path, const QString& name);
    // Sends a failure report to the authenticated client; false when there is none.
    bool reportFailure(const QString& text);

private:
    struct Outgoing;
    struct Client;

    void acceptConnections();
    void readFrom(QTcpSocket* socket);
    void socketDisconnected(QTcpSocket* socket);
    void socketError(QTcpSocket* socket);
    void answerTimedOut();
    // Works through the served client's received bytes; never nested.
    void process();
    // The handshake: false while the answer is still incomplete.
    bool takeAnswer();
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
    QTcpServer server_;
    QTimer answerDeadline_;
    std::unique_ptr<Client> client_;
    bool processing_ = false;
    bool pumping_ = false;
};
