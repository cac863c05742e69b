#pragma once
// Finger touches for a program on the test X server, as a touch monitor sends them: TUIO 1.1
// cursor bundles over UDP to Qt's TUIO plugin (the program runs with
// QT_QPA_GENERIC_PLUGINS=tuiotouch and turns them into real touch-screen events).

#include <QByteArray>
#include <QHostAddress>
#include <QPointF>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>
#include <cstring>

class TuioFinger {
public:
    static constexpr quint16 kPort = 3333;  // the plugin's own

    // A finger down at `at` (fractions of the screen), held `holdMs`, then lifted.
    void tap(QPointF at, int holdMs = 60) {
        down(at);
        QThread::msleep(holdMs);
        up();
    }
    void down(QPointF at) {
        ++id_;
        QByteArray alive = message({QByteArrayLiteral("alive")}, {id_});
        QByteArray set = message({QByteArrayLiteral("set")}, {id_}, {float(at.x()), float(at.y()), 0, 0, 0});
        send({alive, set, fseq()});
    }
    void up() { send({message({QByteArrayLiteral("alive")}, {}), fseq()}); }

private:
    static void pad(QByteArray& b) {
        b.append('\0');
        while (b.size() % 4) b.append('\0');
    }
    static void putInt(QByteArray& b, qint32 v) {
        char raw[4];
        qToBigEndian(v, raw);
        b.append(raw, 4);
    }
    static void putFloat(QByteArray& b, float f) {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        putInt(b, qint32(bits));
    }
    // One /tuio/2Dcur message: a command word, then its integers and floats.
    static QByteArray message(const QByteArray& command, const QList<qint32>& ints, const QList<float>& floats = {}) {
        QByteArray m("/tuio/2Dcur");
        pad(m);
        QByteArray tags(",s");
        tags.append(QByteArray(ints.size(), 'i')).append(QByteArray(floats.size(), 'f'));
        m.append(tags);
        pad(m);
        m.append(command);
        pad(m);
        for (qint32 i : ints) putInt(m, i);
        for (float f : floats) putFloat(m, f);
        return m;
    }
    QByteArray fseq() { return message(QByteArrayLiteral("fseq"), {++frame_}); }
    void send(const QList<QByteArray>& messages) {
        QByteArray bundle("#bundle");
        pad(bundle);
        putInt(bundle, 0);
        putInt(bundle, 1);  // time tag: at once
        for (const QByteArray& m : messages) {
            putInt(bundle, qint32(m.size()));
            bundle.append(m);
        }
        socket_.writeDatagram(bundle, QHostAddress::LocalHost, kPort);
    }

    QUdpSocket socket_;
    qint32 id_ = 0;
    qint32 frame_ = 0;
};
