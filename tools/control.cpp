// tessivolta-tool control: steers a station over its control link from a terminal or a
// script. It answers the station's challenge with the shared secret, prints the session
// number the station accepted with, then sends the commands in order; a fetched package is
// saved whole or not at all. It answers only the challenges a station draws, and with the
// station's certificate it speaks the protected link, to that station only.

#include "subcommand.h"

#include "controllink/controlprotocol.h"
#include "results/privacy.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <functional>
#include <optional>
#include <sys/socket.h>

namespace {

const char* const kUsage =
    "usage: tessivolta-tool control HOST[:PORT] --secret-file FILE [--station-certificate PEM] [--timeout SECONDS]\n"
    "                               [COMMAND ...]\n"
    "commands: session N (0..9)   menu N (operator menu entry 0..15)   fetch FILE (save the results package)\n"
    "          calibrate   close (end the station program)   poweroff\n"
    "Without commands it only prints the station's session number. With --station-certificate it speaks the\n"
    "protected link (TLS) and only to the station whose certificate that file holds.\n";

struct Command {
    char byte;
    QString saveTo;  // fetch: where the package goes
};

std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high) return std::nullopt;
    return n;
}

// Parses the command words; false with a message on the first one that is not understood.
bool parseCommands(const QStringList& words, std::vector<Command>& commands, QString& error) {
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        const QString arg = i + 1 < words.size() ? words[i + 1] : QString();
        if (w == QLatin1String("session") || w == QLatin1String("menu")) {
            const bool session = w == QLatin1String("session");
            const auto n = numberIn(arg, 0, session ? 9 : controlwire::kMenuEntries - 1);
            if (!n) {
                error = session ? QStringLiteral("session takes a number 0..9") : QStringLiteral("menu takes an entry 0..15");
                return false;
            }
            commands.push_back({session ? controlwire::sessionCommand(*n) : controlwire::menuCommand(*n), {}});
            ++i;
        } else if (w == QLatin1String("fetch")) {
            if (arg.isEmpty()) {
                error = QStringLiteral("fetch takes the file to save the package in");
                return false;
            }
            commands.push_back({controlwire::kFetchPackage, arg});
            ++i;
        } else if (w == QLatin1String("calibrate")) {
            commands.push_back({controlwire::kCalibrate, {}});
        } else if (w == QLatin1String("close")) {
            commands.push_back({controlwire::kCloseProgram, {}});
        } else if (w == QLatin1String("poweroff")) {
            commands.push_back({controlwire::kPowerOff, {}});
        } else {
            error = QStringLiteral("unknown command \"%1\"").arg(w);
            return false;
        }
    }
    return true;
}

// HOST, HOST:PORT or [IPv6]:PORT.
bool parseAddress(const QString& text, QString& host, quint16& port) {
    port = controlwire::kDefaultPort;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return false;
            portText = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        host = text.section(QLatin1Char(':'), 0, 0);
        portText = text.section(QLatin1Char(':'), 1);
    } else {
        host = text;
    }
    if (!portText.isNull()) {
        const auto p = numberIn(portText, 1, 65535);
        if (!p) return false;
        port = quint16(*p);
    }
    return !host.isEmpty();
}

// One session with a station: reads its messages as they come, with a time limit on every wait.
class Link {
public:
    Link(int timeoutMs, std::optional<QSslCertificate> station) : timeoutMs_(timeoutMs), station_(std::move(station)) {}

    bool connectTo(const QString& host, quint16 port) {
        if (!station_) {
            socket_.connectToHost(host, port);
            if (socket_.waitForConnected(timeoutMs_)) return true;
            return fail(QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(socket_.errorString()));
        }
        // The station is known by its certificate alone: whatever else the checks find
        // (a certificate it signed itself, a name that is not the address) counts only when
        // the certificate is that one.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({*station_});
        socket_.setSslConfiguration(tls);
        QObject::connect(&socket_, &QSslSocket::sslErrors, [this](const QList<QSslError>& errors) {
            if (socket_.peerCertificate() == *station_) socket_.ignoreSslErrors(errors);
        });
        socket_.connectToHostEncrypted(host, port);
        const bool encrypted = socket_.waitForEncrypted(timeoutMs_);
        const QSslCertificate shown = socket_.peerCertificate();
        if (encrypted && shown == *station_) return true;
        socket_.abort();
        if (!shown.isNull() && shown != *station_)
            return fail(QStringLiteral("%1:%2 is not the station whose certificate was given (it showed SHA-256 %3); nothing sent")
                            .arg(host)
                            .arg(port)
                            .arg(QString::fromLatin1(shown.digest(QCryptographicHash::Sha256).toHex(':'))));
        return fail(QStringLiteral("cannot open the protected link to %1:%2: %3").arg(host).arg(port).arg(socket_.errorString()));
    }

    bool handshake(const QByteArray& secret) {
        if (!waitFor([this] { return challenge_.has_value(); }))
            return fail(closed_ ? QStringLiteral("the station closed the connection before its challenge "
                                                 "(another control computer may be connected)")
                                : QStringLiteral("no challenge from the station"));
        // A station draws only challenges that tell every secret character from the others;
        // any other would have the answer hand over the secret to whoever sent it.
        if (!controlwire::isFairChallenge(*challenge_))
            return fail(QStringLiteral("the station sent the challenge %1, which a station never draws: an answer could give "
                                       "the secret away, so none was sent")
                            .arg(*challenge_));
        socket_.write(controlwire::answerMessage(secret, *challenge_));
        if (!waitFor([this] { return sessionNumber_.has_value(); }))
            return fail(closed_ ? QStringLiteral("the station refused the answer (is the secret right?)")
                                : QStringLiteral("no answer from the station after the handshake"));
        out() << "session number " << *sessionNumber_ << "\n";
        out().flush();
        return true;
    }

    bool send(char byte) {
        socket_.write(QByteArray(1, byte));
        while (socket_.bytesToWrite() > 0) {
            if (!socket_.waitForBytesWritten(timeoutMs_)) return fail(QStringLiteral("sending failed: %1").arg(socket_.errorString()));
        }
        return true;
    }

    bool fetch(const QString& saveTo) {
        output_ = std::make_unique<QSaveFile>(saveTo);
        if (!output_->open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write %1: %2").arg(saveTo, output_->errorString()));
        // The package holds the subject's recordings and the debriefing.
        output_->setPermissions(privacy::FilePermissions);
        fetching_ = true;
        if (!send(controlwire::kFetchPackage)) return false;
        const bool finished = waitFor([this] { return !fetching_; });
        if (!finished || !fetchError_.isEmpty()) {
            output_->cancelWriting();
            output_.reset();
            if (!fetchError_.isEmpty()) return fail(fetchError_);
            return fail(received_ > 0 ? QStringLiteral("the package ended after %1 of %2 bytes; nothing saved").arg(received_).arg(expected_)
                                      : QStringLiteral("no package from the station"));
        }
        if (!output_->commit()) return fail(QStringLiteral("cannot write %1: %2").arg(saveTo, output_->errorString()));
        out() << "saved " << saveTo << " (" << received_ << " bytes)\n";
        output_.reset();
        return true;
    }

    // Ends the session once the station has seen it end: the tool says it has nothing more
    // to send and waits for the station to close its side, so that a script's next run finds
    // the link free rather than still held by this one.
    void close() {
        while (socket_.bytesToWrite() > 0 && socket_.waitForBytesWritten(timeoutMs_)) {
        }
        if (socket_.state() == QAbstractSocket::ConnectedState) {
            ::shutdown(int(socket_.socketDescriptor()), SHUT_WR);
            waitFor([] { return false; }, std::min(timeoutMs_, 5000));
        }
        socket_.abort();
    }

private:
    bool fail(const QString& message) {
        err() << "control: " << message << "\n";
        return false;
    }

    // Reads until `done` holds; false when the station goes or the time runs out first.
    bool waitFor(const std::function<bool()>& done, int ms = -1) {
        const QDeadlineTimer deadline(ms < 0 ? timeoutMs_ : ms);
        while (!done()) {
            if (closed_) return false;
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(int(deadline.remainingTime()))) {
                if (socket_.state() != QAbstractSocket::ConnectedState) closed_ = true;
                else if (deadline.hasExpired()) return false;
                continue;
            }
            take(socket_.readAll());
        }
        return true;
    }

    void take(const QByteArray& bytes) {
        for (const auto& m : reader_.feed(bytes)) {
            using M = controlwire::StationReader::Message;
            switch (m.kind) {
            case M::Challenge: challenge_ = m.challenge; break;
            case M::Accepted: sessionNumber_ = m.sessionNumber; break;
            case M::Failure: {
                const QString text = QString::fromLocal8Bit(m.text);
                err() << "station: " << text << "\n";
                // The station answers a fetch with the package or a report; the report about
                // results it could not write comes on its own and is no answer.
                if (fetching_ && !inFile_ && m.text != controlwire::kResultsNotWritten) {
                    fetchError_ = QStringLiteral("the station could not send the package: %1").arg(text);
                    fetching_ = false;
                }
                break;
            }
            case M::FileBegin:
                inFile_ = true;
                expected_ = m.size;
                received_ = 0;
                break;
            case M::FileData:
                received_ += m.data.size();
                if (output_ && output_->write(m.data) != m.data.size()) fetchError_ = output_->errorString();
                break;
            case M::FileEnd:
                inFile_ = false;
                if (!output_) {
                    err() << "control: the station sent a file that was not asked for; ignored\n";
                    break;
                }
                fetching_ = false;
                break;
            case M::Unknown: err() << "control: the station sent an unknown byte " << int(quint8(m.data[0])) << "\n"; break;
            }
        }
    }

    int timeoutMs_;
    std::optional<QSslCertificate> station_;
    QSslSocket socket_;
    controlwire::StationReader reader_;
    bool closed_ = false;
    std::optional<quint32> challenge_;
    std::optional<int> sessionNumber_;
    std::unique_ptr<QSaveFile> output_;
    bool fetching_ = false;
    bool inFile_ = false;
    qint64 expected_ = 0, received_ = 0;
    QString fetchError_;
};

}  // namespace

int runControl(const QStringList& args) {
    QString address, secretFile, certificateFile;
    int timeoutMs = 60000;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--secret-file") && i + 1 < args.size()) {
            secretFile = args[++i];
        } else if (args[i] == QLatin1String("--station-certificate") && i + 1 < args.size()) {
            certificateFile = args[++i];
        } else if (args[i] == QLatin1String("--timeout") && i + 1 < args.size()) {
            const auto s = numberIn(args[++i], 1, 24 * 3600);
            if (!s) {
                err() << "control: --timeout takes a number of seconds\n" << kUsage;
                return 2;
            }
            timeoutMs = *s * 1000;
        } else if (address.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            address = args[i];
        } else {
            words << args[i];
        }
    }
    QString host;
    quint16 port = 0;
    std::vector<Command> commands;
    QString error;
    if (address.isEmpty() || secretFile.isEmpty()) {
        err() << kUsage;
        return 2;
    }
    if (!parseAddress(address, host, port)) {
        err() << "control: \"" << address << "\" is not HOST[:PORT]\n" << kUsage;
        return 2;
    }
    if (!parseCommands(words, commands, error)) {
        err() << "control: " << error << "\n" << kUsage;
        return 2;
    }
    QFile f(secretFile);
    if (!f.open(QIODevice::ReadOnly)) {
        err() << "control: cannot read the secret file " << secretFile << ": " << f.errorString() << "\n";
        return 2;
    }
    QByteArray secret = f.read(64);
    while (secret.endsWith('\n') || secret.endsWith('\r')) secret.chop(1);
    if (!controlwire::isValidSecret(secret)) {
        err() << "control: the secret file must hold exactly " << controlwire::kSecretLength << " printable characters\n";
        return 2;
    }

    std::optional<QSslCertificate> station;
    if (!certificateFile.isEmpty()) {
        const QList<QSslCertificate> found = QSslCertificate::fromPath(certificateFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        if (found.size() != 1) {
            err() << "control: " << certificateFile << " must hold the station's certificate (one, PEM)\n";
            return 2;
        }
        station = found.first();
    }

    Link link(timeoutMs, station);
    if (!link.connectTo(host, port) || !link.handshake(secret)) return 1;
    for (const Command& c : commands) {
        const bool done = c.byte == controlwire::kFetchPackage ? link.fetch(c.saveTo) : link.send(c.byte);
        if (!done) return 1;
    }
    link.close();
    return 0;
}
