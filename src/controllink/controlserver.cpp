#include "controlserver.h"

#include "engine/admin.h"
#include "engine/platform.h"
#include "host/mulbase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QTcpSocket>

namespace {

// A file goes into the socket in pieces of this size, and no more is put in while this much
// is still waiting to leave: a long transfer never holds the station up or fills its memory.
constexpr qint64 kPiece = 65536;
constexpr qint64 kMaxWaiting = 4 * kPiece;

const QString kCaption = QStringLiteral("Communication Error");

}  // namespace

// One thing to send: a message (header and all in `bytes`) or a file read piece by piece.
struct ControlServer::Outgoing {
    QByteArray bytes;              // a message; for a file, its header until it is sent
    std::unique_ptr<QFile> file;   // the file's content, when this is a file
    QString name;
    qint64 size = 0;
    qint64 sent = 0;               // file bytes sent so far

    static Outgoing message(QByteArray bytes) {
        Outgoing o;
        o.bytes = std::move(bytes);
        return o;
    }
};

struct ControlServer::Client {
    QPointer<QTcpSocket> socket;
    QString peer;
    quint32 challenge = 0;
    bool authenticated = false;
    QByteArray inbox;            // received and not yet handled
    qint64 receivedBeforeAnswer = 0;
    qint64 ignored = 0;          // bytes that were neither the answer nor a known command
    std::deque<Outgoing> queue;
    bool packageWanted = false;  // asked for while another file was on its way
};

ControlServer::ControlServer(MulBase& host, Settings settings, MakePackage makePackage, QObject* parent)
    : QObject(parent), host_(host), settings_(std::move(settings)), makePackage_(std::move(makePackage)) {
    answerDeadline_.setSingleShot(true);
    connect(&answerDeadline_, &QTimer::timeout, this, &ControlServer::answerTimedOut);
    connect(&server_, &QTcpServer::newConnection, this, &ControlServer::acceptConnections);
    host_.reportToControlComputer = [this](const QString& text) { return reportFailure(text); };
}

ControlServer::~ControlServer() {
    host_.reportToControlComputer = nullptr;
    if (client_ && client_->socket) {
        client_->socket->disconnect(this);
        client_->socket->abort();
    }
}

void ControlServer::log(const QString& text) { host_.Log(QStringLiteral("Control link: %1").arg(text)); }

bool ControlServer::listen(QString& error) {
    if (!controlwire::isValidSecret(settings_.secret)) {
        error = QStringLiteral("the control link needs a secret of exactly %1 printable characters (control/secret)")
                    .arg(controlwire::kSecretLength);
        return false;
    }
    if (!server_.listen(settings_.address, settings_.port)) {
        error = QStringLiteral("the control link cannot listen on %1:%2: %3")
                    .arg(settings_.address.toString())
                    .arg(settings_.port)
                    .arg(server_.errorString());
        return false;
    }
    log(QStringLiteral("listening on %1:%2.").arg(server_.serverAddress().toString()).arg(server_.serverPort()));
    return true;
}

bool ControlServer::IsControlAuthenticated() const { return client_ && client_->authenticated; }

void ControlServer::acceptConnections() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        if (client_) {
            // One control computer at a time; this one's signals never reach the link, so its
            // going cannot disturb the one being served.
            log(QStringLiteral("%1 refused: another control computer is connected.").arg(peer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        client_ = std::make_unique<Client>();
        client_->socket = socket;
        client_->peer = peer;
        client_->challenge = QRandomGenerator::system()->generate();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { socketDisconnected(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { socketError(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        socket->write(controlwire::challengeMessage(client_->challenge));
        answerDeadline_.start(settings_.answerTimeoutMs);
        log(QStringLiteral("%1 connected.").arg(peer));
    }
}

void ControlServer::readFrom(QTcpSocket* socket) {
    if (!client_ || client_->socket != socket) return;
    client_->inbox.append(socket->readAll());
    process();
}

void ControlServer::process() {
    // A command may open a modal window, whose event loop delivers more input: that input
    // waits in the inbox for this loop, so commands are obeyed one after the other, in order.
    if (processing_) return;
    QScopedValueRollback guard(processing_, true);
    while (client_ && !client_->inbox.isEmpty()) {
        if (!client_->authenticated) {
            if (!takeAnswer()) break;
            continue;
        }
        const char command = client_->inbox.front();
        client_->inbox.remove(0, 1);
        obey(command);
    }
}

bool ControlServer::takeAnswer() {
    Client& c = *client_;
    QByteArray& in = c.inbox;
    // Nothing but an answer counts before the handshake; other bytes are dropped unread.
    const qsizetype start = in.indexOf(controlwire::kChallenge);
    const qsizetype skipped = start < 0 ? in.size() : start;
    if (skipped > 0) {
        c.ignored += skipped;
        c.receivedBeforeAnswer += skipped;
        in.remove(0, skipped);
    }
    if (c.receivedBeforeAnswer + in.size() > settings_.maxBytesBeforeAnswer) {
        log(QStringLiteral("%1 sent more than %2 bytes without answering; connection closed.")
                .arg(c.peer)
                .arg(settings_.maxBytesBeforeAnswer));
        dropClient();
        return false;
    }
    if (in.size() < 2) return false;
    const int length = quint8(in[1]);
    if (in.size() < 2 + length) return false;  // the rest may still come, until the deadline
    const QByteArray answer = in.mid(2, length);
    c.receivedBeforeAnswer += 2 + length;
    in.remove(0, 2 + length);
    // Only a full answer is compared; one shorter than the secret is simply wrong.
    const QByteArray expected = controlwire::answerFor(settings_.secret, c.challenge);
    if (answer.size() < expected.size() || answer.left(expected.size()) != expected) {
        log(QStringLiteral("%1 gave a wrong answer; connection closed.").arg(c.peer));
        dropClient();
        return false;
    }
    c.authenticated = true;
    answerDeadline_.stop();
    const int mode = host_.GetControlMode();
    log(QStringLiteral("%1 accepted (session number %2).").arg(c.peer).arg(mode));
    c.queue.push_back(Outgoing::message(controlwire::acceptanceMessage(mode)));
    pump();
    return true;
}

void ControlServer::answerTimedOut() {
    if (!client_ || client_->authenticated) return;
    log(QStringLiteral("%1 did not answer within %2 ms; connection closed.").arg(client_->peer).arg(settings_.answerTimeoutMs));
    dropClient();
}

void ControlServer::obey(char command) {
    if (const auto n = controlwire::sessionOfCommand(command)) {
        host_.setControlMode(*n);
        log(QStringLiteral("session number %1.").arg(*n));
        return;
    }
    if (const auto entry = controlwire::menuEntryOfCommand(command)) {
        jumpToMenuEntry(*entry);
        return;
    }
    switch (command) {
    case controlwire::kFetchPackage: fetchPackage(); return;
    case controlwire::kPowerOff:
        log(QStringLiteral("power off."));
        host_.platform().powerOff();
        return;
    case controlwire::kCalibrate:
        log(QStringLiteral("touch-screen calibration."));
        host_.platform().calibrate();
        return;
    case controlwire::kCloseProgram:
        log(QStringLiteral("close the program."));
        host_.platform().closeWindow();
        return;
    default: ++client_->ignored; return;
    }
}

void ControlServer::jumpToMenuEntry(int entry) {
    ControlForm* form = host_.controlForm();
    auto* admin = form ? qobject_cast<TQAdmin*>(form->Administration()) : nullptr;
    TQFrameBase* frame = admin ? admin->FrameAt(entry) : nullptr;
    if (!frame) {
        // Stopping the running step for an empty entry would leave the subject with nothing.
        log(QStringLiteral("menu entry %1 has no step; ignored.").arg(entry));
        return;
    }
    log(QStringLiteral("menu entry %1.").arg(entry));
    host_.StopRunningStep();
    host_.StartFrame(frame);
}

void ControlServer::fetchPackage() {
    // The package is made again for each request; a package still on its way is not
    // overwritten under it.
    for (const Outgoing& o : client_->queue) {
        if (o.file && o.name == QLatin1String(kPackageName)) {
            client_->packageWanted = true;
            return;
        }
    }
    log(QStringLiteral("packing the results for the control computer."));
    Client* asking = client_.get();
    const ErrorOr<QString> made = makePackage_ ? makePackage_(QLatin1String(kPackageName))
                                               : ErrorOr<QString>::failure(QStringLiteral("this station cannot pack results."));
    if (client_.get() != asking) return;  // it left while the package was made
    if (!made) {
        // The computer that asked learns why; the station shows what a failed package always
        // shows. Whatever an earlier package left on disk is not sent in its place.
        log(QStringLiteral("the package could not be made: %1").arg(made.error()));
        reportFailure(made.error());
        showLater(QStringLiteral("Failed to write to a file: %1").arg(QLatin1String(kPackageName)), QStringLiteral("Error"),
                  MessageIcon::Error);
        return;
    }
    QueueFile(made.value(), QLatin1String(kPackageName));
}

bool ControlServer::QueueFile(const QString& path, const QString& name) {
    if (!IsControlAuthenticated()) {
        log(QStringLiteral("\"%1\" not sent: no control computer is connected.").arg(name));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    QString problem;
    const QByteArray wireName = name.toLocal8Bit();
    if (wireName.size() > controlwire::kMaxNameLength)
        problem = QStringLiteral("its name is longer than %1 bytes").arg(controlwire::kMaxNameLength);
    else if (!file->open(QIODevice::ReadOnly))
        problem = file->errorString();
    else if (file->size() > controlwire::kMaxFileSize)
        problem = QStringLiteral("it is larger than 4 GiB");
    if (!problem.isEmpty()) {
        log(QStringLiteral("\"%1\" cannot be sent: %2.").arg(name, problem));
        reportFailure(QStringLiteral("Failed to send %1.").arg(name));
        return false;
    }
    Outgoing o;
    o.size = file->size();
    o.bytes = controlwire::fileHeader(wireName, quint32(o.size));
    o.file = std::move(file);
    o.name = name;
    client_->queue.push_back(std::move(o));
    pump();
    return true;
}

bool ControlServer::reportFailure(const QString& text) {
    if (!IsControlAuthenticated()) return false;
    client_->queue.push_back(Outgoing::message(controlwire::failureReport(text.toLocal8Bit())));
    log(QStringLiteral("failure reported: %1").arg(text));
    pump();
    return true;
}

void ControlServer::pump() {
    if (pumping_) return;
    QScopedValueRollback guard(pumping_, true);
    while (client_ && client_->socket) {
        QTcpSocket* socket = client_->socket;
        auto& queue = client_->queue;
        if (queue.empty()) {
            if (!client_->packageWanted) return;
            client_->packageWanted = false;
            fetchPackage();
            continue;
        }
        if (socket->bytesToWrite() >= kMaxWaiting) return;  // bytesWritten calls again
        Outgoing& o = queue.front();
        QByteArray piece;
        if (!o.bytes.isEmpty()) {
            piece = std::exchange(o.bytes, QByteArray());
        } else if (o.file && o.sent < o.size) {
            piece = o.file->read(std::min(kPiece, o.size - o.sent));
            if (piece.isEmpty()) {
                // The client has the size already: it must see the transfer fail, not end short.
                log(QStringLiteral("\"%1\" could not be read to its end (%2 of %3 bytes sent): %4; connection closed.")
                        .arg(o.name)
                        .arg(o.sent)
                        .arg(o.size)
                        .arg(o.file->errorString()));
                dropClient();
                return;
            }
            o.sent += piece.size();
        }
        if (!piece.isEmpty() && socket->write(piece) != piece.size()) {
            log(QStringLiteral("sending failed: %1; connection closed.").arg(socket->errorString()));
            dropClient();
            return;
        }
        if (o.bytes.isEmpty() && (!o.file || o.sent == o.size)) {
            if (o.file) log(QStringLiteral("\"%1\" (%2 bytes) handed to the connection.").arg(o.name).arg(o.size));
            queue.pop_front();
        }
    }
}

void ControlServer::socketDisconnected(QTcpSocket* socket) {
    if (!client_ || client_->socket != socket) return;
    const Client& c = *client_;
    QString note = QStringLiteral("%1 disconnected").arg(c.peer);
    if (c.ignored > 0) note += QStringLiteral(" (%1 bytes ignored)").arg(c.ignored);
    const bool unsent = !c.queue.empty() || socket->bytesToWrite() > 0;
    if (unsent) {
        const Outgoing* o = c.queue.empty() ? nullptr : &c.queue.front();
        if (o && o->file)
            note += QStringLiteral(" while \"%1\" was being sent (%2 of %3 bytes); the transfer failed")
                        .arg(o->name)
                        .arg(o->sent)
                        .arg(o->size);
        else
            note += QStringLiteral(" before everything was sent to it");
    }
    log(note + QLatin1Char('.'));
    const int code = int(socket->error());
    const bool authenticated = c.authenticated;
    dropClient();
    if (unsent && authenticated)
        communicationError(QStringLiteral("Controler software crashed or encounted an error. (%1)").arg(code));
}

void ControlServer::socketError(QTcpSocket* socket) {
    if (!client_ || client_->socket != socket) return;
    const QAbstractSocket::SocketError e = socket->error();
    // A client that simply goes away is handled as a disconnect.
    if (e == QAbstractSocket::RemoteHostClosedError) return;
    log(QStringLiteral("%1: %2 (error %3); connection closed.").arg(client_->peer, socket->errorString()).arg(int(e)));
    const bool authenticated = client_->authenticated;
    dropClient();
    if (authenticated) communicationError(QStringLiteral("Error code: %1.").arg(int(e)));
}

void ControlServer::showLater(const QString& text, const QString& caption, MessageIcon icon) {
    // Shown once the socket's own signal has returned: the box's event loop must not run
    // inside it.
    QTimer::singleShot(0, this, [this, text, caption, icon] { host_.dialogs().message(text, caption, icon, MessageButtons::Ok); });
}

void ControlServer::communicationError(const QString& text) { showLater(text, kCaption, MessageIcon::Warning); }

void ControlServer::dropClient() {
    if (!client_) return;
    answerDeadline_.stop();
    if (QTcpSocket* socket = client_->socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    client_.reset();
}
