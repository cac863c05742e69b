/*
 * Runs the station's end of the control link. It listens, gives every admitted connection a
 * challenge and an answer deadline while it waits in pending_, and promotes the first one to
 * answer correctly to the single client_, closing the rest. Per-address records count failed
 * handshakes to slow down repeat offenders and to limit how many connections are logged one by
 * one. The client's bytes are obeyed one command at a time by process and obey. Replies are queued
 * as Outgoing entries that pump writes in pieces as the socket drains.
 */
#include "controlserver.h"

#include "engine/admin.h"
#include "engine/platform.h"
#include "host/mulbase.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QTcpSocket>

namespace {

// A file goes into the socket in pieces of this size, and no more is put in while this much
// is still waiting to leave: a long transfer never holds the station up or fills its memory.
constexpr qint64 kPiece = 65536;
// 4 * 65536 = 262144 bytes may sit in the socket's buffer before pump stops and waits for
// bytesWritten.
constexpr qint64 kMaxWaiting = 4 * kPiece;

// The caption of the boxes communicationError shows.
const QString kCaption = QStringLiteral("Communication Error");

}  // namespace

// One thing to send: a message (header and all in `bytes`) or a file read piece by piece.
struct ControlServer::Outgoing {
    // Emptied by pump once handed to the socket; an entry is done when this is empty and every
    // file byte is sent.
    QByteArray bytes;              // a message; for a file, its header until it is sent
    std::unique_ptr<QFile> file;   // the file's content, when this is a file
    QString name;
    // Taken from the opened file when queued; the header carries it as a 32-bit number.
    qint64 size = 0;
    qint64 sent = 0;               // file bytes sent so far

    // A plain message with no file; pump sends it in one write.
    static Outgoing message(QByteArray bytes) {
        Outgoing o;
        o.bytes = std::move(bytes);
        return o;
    }
};

// A connection, first while in pending_ awaiting its answer, then as client_ once it has answered.
struct ControlServer::Client {
    QPointer<QTcpSocket> socket;
    QString peer;
    QString address;             // the peer's address, as its record is kept
    // Decided once at admission by tellsConnection, so a connection's later events are logged only
    // if its arrival was.
    bool told = true;            // the log tells this connection one by one
    // An instant on clock_'s elapsed-milliseconds scale, admission time plus answerTimeoutMs.
    qint64 deadlineMs = 0;       // for the answer, on the link's clock
    quint32 challenge = 0;
    bool authenticated = false;
    QByteArray inbox;            // received and not yet handled
    // Skipped bytes plus each answer taken; checked against maxBytesBeforeAnswer together with
    // what still waits in inbox.
    qint64 receivedBeforeAnswer = 0;
    qint64 ignored = 0;          // bytes that were neither the answer nor a known command
    std::deque<Outgoing> queue;
    // When the queue empties, pump sees this and calls fetchPackage again.
    bool packageWanted = false;  // asked for while another file was on its way
};

// Accepts connections; on the protected link each one is a TLS socket whose handshake
// starts only once the link has admitted it.
class ControlServer::Listener : public QTcpServer {
public:
    // Copied from the settings by the constructor; when empty the link is plain TCP.
    std::optional<QSslConfiguration> tls;

protected:
    // A descriptor that cannot be set is closed with its socket and never reaches
    // acceptConnections. The TLS handshake is not started here; admit starts it after its checks.
    void incomingConnection(qintptr descriptor) override {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(*tls);
        addPendingConnection(socket);
    }
};

namespace {

// Records of addresses are kept this long after their last connection, and at most this many.
constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
// When a new address would exceed this, recordOf first removes the records that are not slowed
// down.
constexpr int kMaxAddresses = 4096;

// The address as one peer always shows it, IPv4 peers of a dual-stack link included.
QString addressText(const QHostAddress& a) {
    // An IPv4-mapped IPv6 address is turned into its plain IPv4 form, so one host shares a single
    // record whichever way it connects.
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : a.toString();
}

}  // namespace

// clock_ is the link's clock for deadlines, waits and record ages. The host's
// reportToControlComputer hook is routed to reportFailure, which returns false while no
// authenticated client is connected.
ControlServer::ControlServer(MulBase& host, Settings settings, MakePackage makePackage, QObject* parent)
    : QObject(parent), host_(host), settings_(std::move(settings)), makePackage_(std::move(makePackage)),
      server_(std::make_unique<Listener>()) {
    server_->tls = settings_.tls;
    clock_.start();
    answerDeadline_.setSingleShot(true);
    connect(&answerDeadline_, &QTimer::timeout, this, &ControlServer::answerDeadlinesPassed);
    connect(&logPeriod_, &QTimer::timeout, this, &ControlServer::endOfLogPeriod);
    connect(server_.get(), &QTcpServer::newConnection, this, &ControlServer::acceptConnections);
    host_.reportToControlComputer = [this](const QString& text) { return reportFailure(text); };
}

// The hook is cleared first so the host cannot call into a destroyed link. Each socket is
// disconnected from this before abort, so its disconnected and error signals never reach the link
// while it is torn down.
ControlServer::~ControlServer() {
    host_.reportToControlComputer = nullptr;
    for (const auto& c : pending_) {
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
        }
    }
    pending_.clear();
    if (client_ && client_->socket) {
        client_->socket->disconnect(this);
        client_->socket->abort();
    }
}

// Null for the client's socket or one already dropped; callers use that to tell a pending
// connection from the client.
ControlServer::Client* ControlServer::pendingFor(QTcpSocket* socket) const {
    for (const auto& c : pending_)
        if (c->socket == socket) return c.get();
    return nullptr;
}

void ControlServer::log(const QString& text) { host_.Log(QStringLiteral("Control link: %1").arg(text)); }

bool ControlServer::isListening() const { return server_->isListening(); }
quint16 ControlServer::serverPort() const { return server_->serverPort(); }

// The secret is checked before listening, so no connection is accepted that could not be answered.
// The log-summary timer starts only once the port is open.
bool ControlServer::listen(QString& error) {
    if (!controlwire::isValidSecret(settings_.secret)) {
        error = QStringLiteral("the control link needs a secret of exactly %1 printable characters (control/secret)")
                    .arg(controlwire::kSecretLength);
        return false;
    }
    if (!server_->listen(settings_.address, settings_.port)) {
        error = QStringLiteral("the control link cannot listen on %1:%2: %3")
                    .arg(settings_.address.toString())
                    .arg(settings_.port)
                    .arg(server_->errorString());
        return false;
    }
    logPeriod_.start(settings_.logPeriodMs);
    log(QStringLiteral("listening on %1:%2%3.")
            .arg(server_->serverAddress().toString())
            .arg(server_->serverPort())
            .arg(settings_.tls ? QStringLiteral(" (protected: TLS)") : QString()));
    return true;
}

// Returns nothing with error filled when anything is missing. Exactly one PEM certificate is
// required; fixed-string syntax keeps the path from being read as a wildcard pattern. Up to 1 MiB
// of the key file is read, and EC, RSA and opaque keys are tried in that order, the first that
// loads winning.
std::optional<QSslConfiguration> ControlServer::tlsFromFiles(const QString& certificateFile, const QString& keyFile,
                                                             QString& error) {
    if (certificateFile.isEmpty() || keyFile.isEmpty()) {
        error = QStringLiteral("the protected link needs both control/certificate and control/certificate_key");
        return std::nullopt;
    }
    if (!QSslSocket::supportsSsl()) {
        error = QStringLiteral("this system offers no TLS for the protected link");
        return std::nullopt;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (certificates.size() != 1 || certificates.first().isNull()) {
        error = QStringLiteral("control/certificate %1 does not hold one certificate (PEM)").arg(certificateFile);
        return std::nullopt;
    }
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("control/certificate_key %1 cannot be read: %2").arg(keyFile, f.errorString());
        return std::nullopt;
    }
    const QByteArray pem = f.read(1 << 20);
    QSslKey key;
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Opaque}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) break;
    }
    if (key.isNull()) {
        error = QStringLiteral("control/certificate_key %1 holds no private key (PEM, unencrypted)").arg(keyFile);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificates.first());
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // the control computer proves itself by the secret
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    return tls;
}

bool ControlServer::IsControlAuthenticated() const { return client_ && client_->authenticated; }

// A new address on a full table first evicts every record below the failure threshold; if all 4096
// are slowed down, the table is emptied. A reference to any record may dangle after this call.
ControlServer::AddressRecord& ControlServer::recordOf(const QString& address) {
    if (!addresses_.contains(address) && addresses_.size() >= kMaxAddresses) {
        // Full: the addresses that are not slowed down go first.
        addresses_.removeIf([this](const auto& it) { return it.value().failures < settings_.failuresBeforeSlowing; });
        if (addresses_.size() >= kMaxAddresses) addresses_.clear();
    }
    return addresses_[address];
}

// An address is logged one by one only while it is not slowed down and has had fewer than
// connectionsLoggedPerPeriod this period; the rest are counted in unlogged for endOfLogPeriod's
// summary.
bool ControlServer::tellsConnection(AddressRecord& r) {
    if (r.failures < settings_.failuresBeforeSlowing && r.loggedThisPeriod < settings_.connectionsLoggedPerPeriod) {
        ++r.loggedThisPeriod;
        return true;
    }
    ++r.unlogged;
    return false;
}

// With failuresBeforeSlowing = 3, the third failure waits 1000 ms, the fourth 2000 and the fifth
// 4000, never above longestWaitMs. Doublings stop at 20 so the shift stays small. The slowdown is
// logged once per record; promote removes the record of an address that authenticates.
void ControlServer::countFailure(const QString& address) {
    AddressRecord& r = recordOf(address);
    const qint64 now = clock_.elapsed();
    r.lastSeenMs = now;
    if (++r.failures < settings_.failuresBeforeSlowing) return;
    const int doublings = std::min(r.failures - settings_.failuresBeforeSlowing, 20);
    r.waitUntilMs = now + std::min<qint64>(qint64(1000) << doublings, settings_.longestWaitMs);
    if (r.slowedLogged) return;
    r.slowedLogged = true;
    log(QStringLiteral("%1: %2 connections did not complete the handshake; its connections are slowed down from now on "
                       "(one a second at most, fewer with each further failure).")
            .arg(address)
            .arg(r.failures));
}

void ControlServer::acceptConnections() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) admit(socket);
}

void ControlServer::admit(QTcpSocket* socket) {
    const QString address = addressText(socket->peerAddress());
    const QString peer = QStringLiteral("%1:%2").arg(address).arg(socket->peerPort());
    const qint64 now = clock_.elapsed();
    // The socket has no signal connected to the link yet, so closing it here touches no record or
    // pending handshake.
    auto close = [socket] {
        // Its signals never reach the link, so its going cannot disturb anyone else.
        socket->abort();
        socket->deleteLater();
    };
    {
        AddressRecord& r = recordOf(address);
        r.lastSeenMs = now;
        if (client_) {
            // One control computer at a time.
            if (tellsConnection(r)) log(QStringLiteral("%1 refused: another control computer is connected.").arg(peer));
            close();
            return;
        }
        // Closed silently during the wait, only counted for the period's summary.
        if (r.failures >= settings_.failuresBeforeSlowing && now < r.waitUntilMs) {
            ++r.refusedWhileSlowed;
            close();
            return;
        }
    }
    // Room for this handshake: an address's own oldest gives way first, then the oldest of
    // the address with the most under way.
    const auto countOf = [this](const QString& a) {
        // pending_ is in arrival order, so the first match for an address is its oldest handshake.
        return std::count_if(pending_.begin(), pending_.end(), [&a](const auto& c) { return c->address == a; });
    };
    Client* yielding = nullptr;
    if (countOf(address) >= settings_.handshakesPerAddress) {
        for (const auto& c : pending_)
            if (c->address == address) {
                yielding = c.get();
                break;
            }
    } else if (qsizetype(pending_.size()) >= settings_.handshakesAtOnce) {
        qsizetype most = 0;
        for (const auto& c : pending_) {
            const qsizetype n = countOf(c->address);
            if (n > most) {
                most = n;
                yielding = c.get();
            }
        }
    }
    // The yielding connection counts as a failure for its own address, through dropPending.
    if (yielding) dropPending(yielding, QStringLiteral("gave way to a newer connection before answering; connection closed."));

    auto c = std::make_unique<Client>();
    c->socket = socket;
    c->peer = peer;
    c->address = address;
    // Looked up again, since the earlier reference may no longer be valid.
    c->told = tellsConnection(recordOf(address));
    c->deadlineMs = now + settings_.answerTimeoutMs;
    c->challenge = controlwire::drawChallenge();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { socketDisconnected(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { socketError(socket); });
    // Connected for every socket, but pump only acts on client_, so it matters once this
    // connection is promoted.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
    if (c->told) log(QStringLiteral("%1 connected.").arg(peer));
    Client& added = *c;
    pending_.push_back(std::move(c));
    armAnswerDeadline();
    // The deadline runs from admission, so the TLS handshake's time counts against the answer.
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // The challenge goes out once the connection is protected.
        connect(tls, &QSslSocket::encrypted, this, [this, socket] {
            // The connection may have been dropped before encryption finished, hence the lookup.
            if (Client* p = pendingFor(socket)) sendChallenge(*p);
        });
        tls->startServerEncryption();
    } else {
        sendChallenge(added);
    }
}

// Written directly, not through the queue: the queue belongs only to client_.
void ControlServer::sendChallenge(Client& c) { c.socket->write(controlwire::challengeMessage(c.challenge)); }

// One single-shot timer serves every pending connection, set for the earliest deadline; a deadline
// already past fires at once.
void ControlServer::armAnswerDeadline() {
    if (pending_.empty()) {
        answerDeadline_.stop();
        return;
    }
    qint64 earliest = pending_.front()->deadlineMs;
    for (const auto& c : pending_) earliest = std::min(earliest, c->deadlineMs);
    answerDeadline_.start(int(std::max<qint64>(0, earliest - clock_.elapsed())));
}

void ControlServer::answerDeadlinesPassed() {
    const qint64 now = clock_.elapsed();
    std::vector<Client*> late;
    // Late connections are collected first, because dropPending erases from pending_ and would
    // disturb this loop.
    for (const auto& c : pending_)
        if (c->deadlineMs <= now) late.push_back(c.get());
    for (Client* c : late)
        dropPending(c, QStringLiteral("did not answer within %1 ms; connection closed.").arg(settings_.answerTimeoutMs));
    armAnswerDeadline();
}

// Does nothing for a connection already gone. Every drop counts as a handshake failure, a
// disconnect or yielding included. The socket is disconnected before abort so its own signals do
// not re-enter the link, and it is deleted later since this may run inside one of its signals.
void ControlServer::dropPending(Client* c, const QString& why) {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [c](const auto& p) { return p.get() == c; });
    if (it == pending_.end()) return;
    std::unique_ptr<Client> gone = std::move(*it);
    pending_.erase(it);
    if (gone->told) log(QStringLiteral("%1 %2").arg(gone->peer, why));
    if (QTcpSocket* socket = gone->socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    countFailure(gone->address);
    armAnswerDeadline();
}

// c must be in pending_: the iterator is used without a check. Removing the address's record
// clears its failures, and the other handshakes are closed without counting as failures. The
// acceptance carries the host's current control mode, clamped to 0..9.
void ControlServer::promote(Client* c) {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [c](const auto& p) { return p.get() == c; });
    client_ = std::move(*it);
    pending_.erase(it);
    addresses_.remove(client_->address);
    // One control computer at a time: the other handshakes under way end here.
    for (const auto& other : pending_) {
        if (other->told) log(QStringLiteral("%1 refused: another control computer is connected.").arg(other->peer));
        if (QTcpSocket* socket = other->socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    pending_.clear();
    armAnswerDeadline();
    client_->authenticated = true;
    const int mode = host_.GetControlMode();
    log(QStringLiteral("%1 accepted (session number %2).").arg(client_->peer).arg(mode));
    client_->queue.push_back(Outgoing::message(controlwire::acceptanceMessage(mode)));
    pump();
}

// Each address that had connections not logged one by one gets one summary line, and its counters
// restart. Records unseen for 15 minutes are forgotten unless a pending handshake still uses the
// address.
void ControlServer::endOfLogPeriod() {
    const qint64 now = clock_.elapsed();
    for (auto it = addresses_.begin(); it != addresses_.end();) {
        AddressRecord& r = it.value();
        if (r.unlogged > 0 || r.refusedWhileSlowed > 0)
            log(QStringLiteral("%1: %2 more connections in the last %3 s, not logged one by one (%4 of them closed at once "
                               "while the address was slowed down).")
                    .arg(it.key())
                    .arg(r.unlogged + r.refusedWhileSlowed)
                    .arg(settings_.logPeriodMs / 1000.0)
                    .arg(r.refusedWhileSlowed));
        r.loggedThisPeriod = r.unlogged = r.refusedWhileSlowed = 0;
        const bool inUse = std::any_of(pending_.begin(), pending_.end(), [&it](const auto& c) { return c->address == it.key(); });
        if (!inUse && now - r.lastSeenMs > kForgetAfterMs)
            it = addresses_.erase(it);
        else
            ++it;
    }
}

// Bytes that arrived with the answer stay in inbox and are obeyed as commands right after
// promotion.
void ControlServer::readFrom(QTcpSocket* socket) {
    if (client_ && client_->socket == socket) {
        client_->inbox.append(socket->readAll());
        process();
        return;
    }
    Client* c = pendingFor(socket);
    if (!c) return;
    c->inbox.append(socket->readAll());
    if (!takeAnswer(*c)) return;
    promote(c);
    process();  // commands that came with the answer
}

// Also stops if client_ is dropped mid-loop by a command, since the loop checks client_ each time.
void ControlServer::process() {
    // A command may open a modal window, whose event loop delivers more input: that input
    // waits in the inbox for this loop, so commands are obeyed one after the other, in order.
    if (processing_) return;
    QScopedValueRollback guard(processing_, true);
    while (client_ && !client_->inbox.isEmpty()) {
        const char command = client_->inbox.front();
        client_->inbox.remove(0, 1);
        obey(command);
    }
}

// Returns true only on a correct answer; on false the connection may already be dropped and c
// gone. Example: an inbox of "xy?" plus a length byte 8 and 8 answer bytes skips and ignores 2
// bytes, then takes 10. Only as many bytes as the secret has are compared.
bool ControlServer::takeAnswer(Client& c) {
    QByteArray& in = c.inbox;
    // Nothing but an answer counts before the handshake; other bytes are dropped unread.
    const qsizetype start = in.indexOf(controlwire::kChallenge);
    const qsizetype skipped = start < 0 ? in.size() : start;
    if (skipped > 0) {
        c.ignored += skipped;
        c.receivedBeforeAnswer += skipped;
        in.remove(0, skipped);
    }
    // The limit counts bytes still waiting as well, so a partial answer that never completes
    // cannot grow past it.
    if (c.receivedBeforeAnswer + in.size() > settings_.maxBytesBeforeAnswer) {
        dropPending(&c, QStringLiteral("sent more than %1 bytes without answering; connection closed.").arg(settings_.maxBytesBeforeAnswer));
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
        dropPending(&c, QStringLiteral("gave a wrong answer; connection closed."));
        return false;
    }
    return true;
}

// Digits set the session number and 'a'..'p' start a menu entry; the remaining known bytes are in
// the switch, and any other byte is counted as ignored.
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

// There may be no form, its administration may not be a TQAdmin, or the entry may have no frame;
// each of these leaves the running step alone.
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
    // makePackage_ may run while the client changes, so the client is compared afterwards before
    // anything is sent.
    Client* asking = client_.get();
    const ErrorOr<QString> made = makePackage_ ? makePackage_(QLatin1String(kPackageName))
                                               : ErrorOr<QString>::failure(QStringLiteral("this station cannot pack results."));
    if (client_.get() != asking) return;  // it left while the package was made
    if (!made) {
        // The computer that asked learns why; the station shows what a failed package always
        // shows. Whatever an earlier package left on disk is not sent in its place.
        log(QStringLiteral("the package could not be made: %1").arg(made.error()));
        reportFailure(made.error());
        // Shown after the current signal returns, through showLater.
        showLater(QStringLiteral("Failed to write to a file: %1").arg(QLatin1String(kPackageName)), QStringLiteral("Error"),
                  MessageIcon::Error);
        return;
    }
    QueueFile(made.value(), QLatin1String(kPackageName));
}

// Fails, with a log line and a failure report to the client, when no authenticated client is
// connected or the file cannot be sent. The name's limit is in local 8-bit bytes, and the size
// check makes the 32-bit cast exact. The file is opened now but read piece by piece in pump.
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

// Returns false and sends nothing while no authenticated client is connected. The text is cut to
// 255 bytes by failureReport.
bool ControlServer::reportFailure(const QString& text) {
    if (!IsControlAuthenticated()) return false;
    client_->queue.push_back(Outgoing::message(controlwire::failureReport(text.toLocal8Bit())));
    log(QStringLiteral("failure reported: %1").arg(text));
    pump();
    return true;
}

// The guard matters because fetchPackage calls QueueFile, which calls pump: the inner call returns
// and this loop carries on. Each pass writes one piece, the header first, then file pieces of at
// most 64 KiB. Example: a 100000-byte file goes out as its header, then 65536 and then 34464
// bytes, before the entry is popped.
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
            // read may return fewer bytes than asked; the loop just comes back for the rest.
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
        // Done once the header is out and, for a file, every byte has been read and written.
        if (o.bytes.isEmpty() && (!o.file || o.sent == o.size)) {
            if (o.file) log(QStringLiteral("\"%1\" (%2 bytes) handed to the connection.").arg(o.name).arg(o.size));
            queue.pop_front();
        }
    }
}

// A pending connection's disconnect counts as a failure through dropPending. For the client, what
// was unsent is worked out before dropClient, which releases the queue and aborts the socket. A
// box is shown only for an authenticated client that still had something to receive.
void ControlServer::socketDisconnected(QTcpSocket* socket) {
    if (Client* p = pendingFor(socket)) {
        QString note = QStringLiteral("disconnected");
        if (p->ignored > 0) note += QStringLiteral(" (%1 bytes ignored)").arg(p->ignored);
        dropPending(p, note + QLatin1Char('.'));
        return;
    }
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
    // Read before dropClient, since c refers into client_, which that call resets.
    const int code = int(socket->error());
    const bool authenticated = c.authenticated;
    dropClient();
    if (unsent && authenticated)
        communicationError(QStringLiteral("Controler software crashed or encounted an error. (%1)").arg(code));
}

// Handled the same way as a disconnect: a pending socket counts a failure, and an authenticated
// client gets a box with the error number.
void ControlServer::socketError(QTcpSocket* socket) {
    const QAbstractSocket::SocketError e = socket->error();
    // A client that simply goes away is handled as a disconnect.
    if (e == QAbstractSocket::RemoteHostClosedError) return;
    if (Client* p = pendingFor(socket)) {
        dropPending(p, QStringLiteral("failed: %1 (error %2); connection closed.").arg(socket->errorString()).arg(int(e)));
        return;
    }
    if (!client_ || client_->socket != socket) return;
    log(QStringLiteral("%1: %2 (error %3); connection closed.").arg(client_->peer, socket->errorString()).arg(int(e)));
    const bool authenticated = client_->authenticated;
    dropClient();
    if (authenticated) communicationError(QStringLiteral("Error code: %1.").arg(int(e)));
}

// The box runs its own event loop; with this as the context, the call is dropped if the link is
// destroyed first.
void ControlServer::showLater(const QString& text, const QString& caption, MessageIcon icon) {
    // Shown once the socket's own signal has returned: the box's event loop must not run
    // inside it.
    QTimer::singleShot(0, this, [this, text, caption, icon] { host_.dialogs().message(text, caption, icon, MessageButtons::Ok); });
}

void ControlServer::communicationError(const QString& text) { showLater(text, kCaption, MessageIcon::Warning); }

// Unlike dropPending, this counts no failure. Queued entries and their open files go with client_.
void ControlServer::dropClient() {
    if (!client_) return;
    if (QTcpSocket* socket = client_->socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    client_.reset();
}
