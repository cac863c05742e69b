#pragma once
// A control computer for tests: a real TCP socket to the station over loopback, in the
// test's own thread, so every wait runs the event loop (the station serves in it too) and
// stops by itself after a bounded time.

#include "controllink/controlprotocol.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QtEndian>
#include <QTimer>
#include <functional>
#include <optional>

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs the event loop for `ms`, for things that must not happen.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

class LoopbackClient {
public:
    // Connects from `from`, one of the loopback addresses (127.x.y.z): the station tells
    // its clients apart by address.
    explicit LoopbackClient(quint16 port, const char* from = "127.0.0.1") {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.bind(QHostAddress(QString::fromLatin1(from)));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        pumpUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed(); });
    }

    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    // Waits for the station to close this connection.
    bool waitClosed(int ms = 5000) { return pumpUntil([this] { return closed(); }, ms); }
    // Waits until `n` bytes have come in.
    bool waitBytes(qsizetype n, int ms = 5000) { return pumpUntil([this, n] { return received.size() >= n; }, ms); }

    // The challenge, once its 5 bytes are here.
    std::optional<quint32> challenge() {
        if (!waitBytes(5) || received[0] != controlwire::kChallenge) return std::nullopt;
        return qFromLittleEndian<quint32>(received.constData() + 1);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // Answers the challenge with `secret` and returns what the station accepted with ("0".."9"),
    // or nothing when it closed the connection.
    std::optional<char> authenticate(const QByteArray& secret) {
        const auto r = challenge();
        if (!r) return std::nullopt;
        send(controlwire::answerMessage(secret, *r));
        if (!pumpUntil([this] { return received.size() >= 6 || closed(); })) return std::nullopt;
        if (received.size() < 6) return std::nullopt;
        return received[5];
    }
    // Bytes received after the challenge and the acceptance.
    QByteArray afterHandshake() const { return received.mid(6); }

    QTcpSocket socket;
    QByteArray received;
};
