#pragma once
// A station with its control link on loopback: the host on virtual time, a battery with the
// operator menu (entries 0..17 on probe steps) and a running step, and the real server.

#include "controllink/controlserver.h"
#include "engine/admin.h"
#include "loopbackclient.h"
#include "support/hostfixture.h"
#include "support/probestep.h"

#include <QFile>

class LinkTest : public HostTest {
protected:
    static constexpr const char* kSecret = "Kx7#pQ2w";

    LinkTest() {
        form(1);
        admin = add<TQAdmin>(QStringLiteral("Administration"));
        for (int i = 0; i < TQAdmin::kEntries; ++i) {
            entries[i] = add<ProbeStep>(QStringLiteral("Title%1").arg(i));
            admin->setFrameAt(i, entries[i]);
        }
        running = add<ProbeStep>(QStringLiteral("Running"));
        start(running);
    }

    // Starts the link on a free loopback port; `adjust` changes the settings first.
    ControlServer& listen(const std::function<void(ControlServer::Settings&)>& adjust = {}) {
        ControlServer::Settings s;
        s.address = QHostAddress::LocalHost;
        s.port = 0;
        s.secret = kSecret;
        if (adjust) adjust(s);
        server = std::make_unique<ControlServer>(host(), s, [this](const QString& name) { return makePackage(name); });
        QString error;
        EXPECT_TRUE(server->listen(error)) << error.toStdString();
        return *server;
    }
    std::unique_ptr<LoopbackClient> connect(const char* from = "127.0.0.1") {
        return std::make_unique<LoopbackClient>(server->serverPort(), from);
    }
    // A client past the handshake.
    std::unique_ptr<LoopbackClient> authenticated() {
        auto c = connect();
        EXPECT_TRUE(c->authenticate(kSecret).has_value());
        return c;
    }
    // Waits until the station has no client (it saw the last one go).
    bool linkFree() { return pumpUntil([this] { return !server->hasClient(); }); }

    // A secret whose answer to `r` differs from the right one, though it differs from the
    // right secret in one character only.
    static QByteArray wrongSecretFor(quint32 r) {
        QByteArray wrong(kSecret);
        for (char c = ' '; c <= '~'; ++c) {
            wrong[7] = c;
            if (controlwire::answerFor(wrong, r) != controlwire::answerFor(kSecret, r)) break;
        }
        return wrong;
    }

    QStringList linkLog() {
        QStringList out;
        for (const QString& line : log())
            if (line.startsWith(QLatin1String("Control link: "))) out << line.mid(14);
        return out;
    }

    // Writes a package file of `size` bytes with a pattern, in the data folder.
    QByteArray writePackage(qint64 size) {
        QByteArray content(size, '\0');
        for (qint64 i = 0; i < size; ++i) content[i] = char((i * 31 + i / 251) & 0xff);
        QFile f(dataPath(QStringLiteral("results.pmb")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return content;
    }

    // What the link's package maker does; by default it has made the file written above.
    std::function<ErrorOr<QString>(const QString&)> makePackage = [this](const QString& name) {
        packagesMade << name;
        return ErrorOr<QString>(dataPath(name));
    };
    QStringList packagesMade;

    TQAdmin* admin = nullptr;
    ProbeStep* entries[TQAdmin::kEntries] = {};
    ProbeStep* running = nullptr;
    std::unique_ptr<ControlServer> server;
};
