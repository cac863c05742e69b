// The station's control link over real loopback TCP: the handshake and what it protects,
// one control computer at a time, the commands, files and failure reports, and clients that
// misbehave or vanish.

#include "linkfixture.h"

#include <QElapsedTimer>
#include <QtEndian>

namespace {

QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

TEST_F(LinkTest, TheHandshakeAcceptsTheAnswerToAFreshChallengeWithTheSessionNumber) {
    listen();
    host().setControlMode(3);
    auto first = connect();
    const auto r1 = first->challenge();
    ASSERT_TRUE(r1);
    // The answer, byte by byte as the link defines it: ((c * R) mod 2^32) mod 255.
    QByteArray answer;
    for (char c : QByteArray(kSecret)) answer.append(char((quint32(qint8(c)) * *r1) % 255));
    first->send(QByteArray("?") + char(8) + answer);
    ASSERT_TRUE(first->waitBytes(6));
    EXPECT_EQ(first->received.mid(5), QByteArray("3"));
    EXPECT_TRUE(server->IsControlAuthenticated());
    first.reset();
    ASSERT_TRUE(linkFree());
    // Challenges come from the system's random source: a handful of connections never all
    // draw the same value, and none is confined to the 15 bits of a runtime generator.
    std::set<quint32> seen{*r1};
    bool beyond15Bits = *r1 > 32767;
    for (int i = 0; i < 6; ++i) {
        auto c = connect();
        const auto r = c->challenge();
        ASSERT_TRUE(r);
        seen.insert(*r);
        beyond15Bits = beyond15Bits || *r > 32767;
        c.reset();
        ASSERT_TRUE(linkFree());
    }
    EXPECT_GT(seen.size(), 5u);
    EXPECT_TRUE(beyond15Bits);
}

TEST_F(LinkTest, AWrongOrShortAnswerClosesTheConnectionAndNothingAfterItIsObeyed) {
    listen();
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& right)> answer;
    };
    const std::vector<Case> cases{
        {"first byte wrong", [](QByteArray a) { a[0] = char(a[0] + 1); return QByteArray("?") + char(8) + a; }},
        {"last byte wrong", [](QByteArray a) { a[7] = char(a[7] ^ 0x40); return QByteArray("?") + char(8) + a; }},
        {"seven right bytes", [](const QByteArray& a) { return QByteArray("?") + char(7) + a.left(7); }},
        {"empty answer", [](const QByteArray&) { return QByteArray("?") + char(0); }},
        {"wrong secret", [](const QByteArray&) { return QByteArray(); }},
    };
    for (const Case& c : cases) {
        auto client = connect();
        const auto r = client->challenge();
        ASSERT_TRUE(r) << c.name;
        QByteArray message = c.answer(controlwire::answerFor(kSecret, *r));
        if (message.isEmpty()) message = controlwire::answerMessage(wrongSecretFor(*r), *r);
        // Commands in the same packet as the wrong answer.
        client->send(message + "7c#=%");
        EXPECT_TRUE(client->waitClosed()) << c.name;
        EXPECT_EQ(client->received.size(), 5) << c.name << ": nothing but the challenge";
        ASSERT_TRUE(linkFree());
    }
    EXPECT_EQ(host().GetControlMode(), 0);
    EXPECT_EQ(running->stops, 0);
    EXPECT_EQ(entries[2]->runs, 0);
    EXPECT_TRUE(platform().requests.isEmpty()) << platform().requests.join(", ").toStdString();
    EXPECT_EQ(linkLog().filter(QStringLiteral("gave a wrong answer; connection closed.")).size(), int(cases.size()));
}

TEST_F(LinkTest, CommandsBeforeTheHandshakeAreIgnored) {
    listen();
    auto client = connect();
    const auto r = client->challenge();
    ASSERT_TRUE(r);
    client->send("5c#=%!");
    pumpFor(100);
    client->send(controlwire::answerMessage(kSecret, *r));
    ASSERT_TRUE(client->waitBytes(6));
    EXPECT_EQ(client->received.mid(5, 1), QByteArray("0"));
    pumpFor(50);
    EXPECT_EQ(host().GetControlMode(), 0);
    EXPECT_EQ(running->stops, 0);
    EXPECT_TRUE(platform().requests.isEmpty());
    EXPECT_TRUE(packagesMade.isEmpty());
    client.reset();
    ASSERT_TRUE(linkFree());
    EXPECT_TRUE(linkLog().last().endsWith(QLatin1String("disconnected (6 bytes ignored).")));
}

TEST_F(LinkTest, ASecondComputerIsRefusedAndItsGoingLeavesTheFirstSteering) {
    listen();
    auto first = authenticated();
    auto second = connect();
    EXPECT_TRUE(second->waitClosed());
    EXPECT_TRUE(second->received.isEmpty()) << "no challenge for a refused computer";
    second.reset();
    pumpFor(50);
    EXPECT_TRUE(server->IsControlAuthenticated());
    first->send("7");
    ASSERT_TRUE(pumpUntil([this] { return host().GetControlMode() == 7; }));
    EXPECT_TRUE(linkLog().filter(QStringLiteral("refused: another control computer is connected.")).size() == 1);
}

TEST_F(LinkTest, TheSessionNumberIsSetAndKeptAcrossReconnections) {
    listen();
    auto client = authenticated();
    client->send("5");
    ASSERT_TRUE(pumpUntil([this] { return host().GetControlMode() == 5; }));
    client.reset();
    ASSERT_TRUE(linkFree());
    auto again = connect();
    EXPECT_EQ(again->authenticate(kSecret), '5');
    again->send("9");
    EXPECT_TRUE(pumpUntil([this] { return host().GetControlMode() == 9; }));
}

TEST_F(LinkTest, MenuLettersStopTheRunningStepAndStartTheirEntry) {
    listen();
    auto client = authenticated();
    struct Case {
        char command;
        int entry;  // -1: no jump
    };
    const std::vector<Case> cases{{'a', 0}, {'c', 2}, {'j', 9}, {'p', 15}, {'q', -1}, {'z', -1}, {'A', -1}};
    for (const Case& c : cases) {
        start(running);
        const int stops = running->stops;
        const int runs = c.entry >= 0 ? entries[c.entry]->runs : 0;
        client->send(QByteArray(1, c.command));
        if (c.entry < 0) {
            pumpFor(50);
            EXPECT_EQ(running->stops, stops) << c.command;
            EXPECT_EQ(host().currentFrame(), running) << c.command;
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return entries[c.entry]->runs == runs + 1; })) << c.command;
        EXPECT_EQ(running->stops, stops + 1) << c.command;
        EXPECT_EQ(host().currentFrame(), entries[c.entry]) << c.command;
    }
    // An entry without a step leaves the running step alone.
    admin->setFrameAt(4, nullptr);
    start(running);
    client->send("e");
    pumpFor(50);
    EXPECT_EQ(host().currentFrame(), running);
    EXPECT_TRUE(linkLog().contains(QStringLiteral("menu entry 4 has no step; ignored.")));
}

TEST_F(LinkTest, PowerOffCalibrationAndCloseGoThroughThePlatform) {
    listen();
    auto client = authenticated();
    client->send("#=%");
    ASSERT_TRUE(pumpUntil([this] { return platform().requests.size() == 3; }));
    EXPECT_EQ(platform().requests, (QStringList{"power off", "calibrate", "close window"}));
}

TEST_F(LinkTest, AFetchedPackageArrivesWholeAfterItsHeader) {
    listen();
    const QByteArray content = writePackage(65537);
    auto client = authenticated();
    client->send("!");
    const QByteArray header = QByteArray("!") + char(11) + "results.pmb" + le32(65537);
    ASSERT_TRUE(client->waitBytes(6 + header.size() + content.size()));
    pumpFor(50);
    EXPECT_EQ(client->afterHandshake(), header + content);
    EXPECT_EQ(packagesMade, QStringList{"results.pmb"});
}

TEST_F(LinkTest, APackageThatCannotBeMadeIsReportedAndNotSent) {
    listen();
    writePackage(1000);  // an old package on disk must not go out as if it were the new one
    makePackage = [](const QString& name) { return ErrorOr<QString>::failure(QStringLiteral("Failed to write to a file: ") + name); };
    auto client = authenticated();
    client->send("!");
    const QByteArray text = "Failed to write to a file: results.pmb";
    const QByteArray report = QByteArray("*") + char(text.size()) + text;
    ASSERT_TRUE(client->waitBytes(6 + report.size()));
    pumpFor(50);
    EXPECT_EQ(client->afterHandshake(), report);
    // The station's operator sees the failed package too.
    EXPECT_EQ(dialogs().shown(), QStringList{"message: Failed to write to a file: results.pmb"});
}

TEST_F(LinkTest, ResultsWithoutASessionAreReportedToTheAuthenticatedComputerInsteadOfABox) {
    listen();
    host().SetResultSection(QStringLiteral("VDStest1"));
    // No control computer: the operator sees the box.
    host().WriteResult(QStringLiteral("Score"), QStringLiteral("7"));
    EXPECT_EQ(dialogs().shown(), QStringList{"message: Failed to write results to disk."});
    // One that has not answered yet is not told either.
    auto client = connect();
    ASSERT_TRUE(client->challenge());
    host().WriteResult(QStringLiteral("Score"), QStringLiteral("7"));
    EXPECT_EQ(dialogs().shown().size(), 2);
    client.reset();
    ASSERT_TRUE(linkFree());

    client = authenticated();
    host().WriteResult(QStringLiteral("Score"), QStringLiteral("7"));
    const QByteArray report = QByteArray("*") + char(32) + "Failed to write results to disk.";
    ASSERT_TRUE(client->waitBytes(6 + report.size()));
    EXPECT_EQ(client->afterHandshake(), report);
    EXPECT_EQ(dialogs().shown().size(), 2);
}

TEST_F(LinkTest, AReportWaitsForTheFileOnItsWay) {
    listen();
    const QByteArray content = writePackage(3 * 1024 * 1024);
    auto client = authenticated();
    client->send("!");
    ASSERT_TRUE(pumpUntil([this] { return !packagesMade.isEmpty(); }));
    host().WriteResult(QStringLiteral("Score"), QStringLiteral("7"));
    const QByteArray header = QByteArray("!") + char(11) + "results.pmb" + le32(quint32(content.size()));
    const QByteArray report = QByteArray("*") + char(32) + "Failed to write results to disk.";
    ASSERT_TRUE(client->waitBytes(6 + header.size() + content.size() + report.size(), 20000));
    EXPECT_TRUE(client->afterHandshake() == header + content + report);
}

TEST_F(LinkTest, AComputerThatVanishesMidFileIsLoggedAndTheNextOneIsServed) {
    listen();
    writePackage(32 * 1024 * 1024);
    auto client = authenticated();
    client->send("!");
    ASSERT_TRUE(client->waitBytes(6 + 17 + 1));
    client->socket.abort();
    ASSERT_TRUE(linkFree());
    const QStringList lines = linkLog();
    ASSERT_FALSE(lines.filter(QStringLiteral("while \"results.pmb\" was being sent")).isEmpty()) << lines.join('\n').toStdString();
    ASSERT_TRUE(pumpUntil([this] { return !dialogs().shown().isEmpty(); }));
    EXPECT_TRUE(dialogs().shown().first().startsWith(QLatin1String("message: Controler software crashed or encounted an error. (")));
    // The battery runs on and the next computer is served.
    EXPECT_EQ(host().currentFrame(), running);
    auto next = authenticated();
    next->send("4");
    EXPECT_TRUE(pumpUntil([this] { return host().GetControlMode() == 4; }));
}

TEST_F(LinkTest, AComputerThatDoesNotAnswerInTimeIsClosed) {
    listen([](ControlServer::Settings& s) { s.answerTimeoutMs = 300; });
    // Silent, and slow: half an answer and then nothing.
    auto silent = connect();
    ASSERT_TRUE(silent->challenge());
    EXPECT_TRUE(silent->waitClosed());
    auto slow = connect();
    const auto r = slow->challenge();
    ASSERT_TRUE(r);
    slow->send(controlwire::answerMessage(kSecret, *r).left(6));
    EXPECT_TRUE(slow->waitClosed());
    EXPECT_EQ(linkLog().filter(QStringLiteral("did not answer within 300 ms; connection closed.")).size(), 2);
    // An answer that trickles in byte by byte within the time is fine.
    auto trickle = connect();
    const auto r2 = trickle->challenge();
    ASSERT_TRUE(r2);
    for (char b : controlwire::answerMessage(kSecret, *r2)) {
        trickle->send(QByteArray(1, b));
        pumpFor(10);
    }
    ASSERT_TRUE(trickle->waitBytes(6));
    EXPECT_TRUE(server->IsControlAuthenticated());
}

// Clients that never answer hold no place the control computer needs: it is served while
// they wait, each address keeps at most two handshakes under way (a newer connection from it
// takes the place of its oldest), and once the control computer is in, the rest are closed.
TEST_F(LinkTest, SilentClientsCannotKeepTheControlComputerOut) {
    listen([](ControlServer::Settings& s) { s.answerTimeoutMs = 60000; });
    std::vector<std::unique_ptr<LoopbackClient>> silent;
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3"}) {
        silent.push_back(connect(from));
        ASSERT_TRUE(silent.back()->challenge()) << from;
    }
    // The third from 127.0.0.2 took the place of the first.
    EXPECT_TRUE(silent[0]->waitClosed());
    EXPECT_FALSE(silent[1]->closed());
    EXPECT_EQ(linkLog().filter(QStringLiteral("gave way to a newer connection before answering")).size(), 1);

    auto control = connect();
    EXPECT_EQ(control->authenticate(kSecret), '0');
    for (size_t i = 1; i < silent.size(); ++i) EXPECT_TRUE(silent[i]->waitClosed()) << i;
    // An answer computer is never displaced: newcomers are closed before any challenge.
    auto late = connect("127.0.0.2");
    EXPECT_TRUE(late->waitClosed());
    EXPECT_TRUE(late->received.isEmpty());
    control->send("8");
    EXPECT_TRUE(pumpUntil([this] { return host().GetControlMode() == 8; }));
}

// An address whose connections keep failing the handshake is slowed down: after the third
// failure here (ten by default) its next connection within the wait is closed before any
// challenge, which is logged once; after the wait it gets a challenge again. Other addresses
// are served all along, and a completed handshake clears the record.
TEST_F(LinkTest, AnAddressThatKeepsFailingIsSlowedDown) {
    listen([](ControlServer::Settings& s) { s.failuresBeforeSlowing = 3; });
    auto fail = [this](const char* from) {
        auto c = connect(from);
        const auto r = c->challenge();
        if (!r) return false;
        c->send(controlwire::answerMessage(wrongSecretFor(*r), *r));
        return c->waitClosed();
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(fail("127.0.0.5")) << i;
    const QString slowed = QStringLiteral("127.0.0.5: 3 connections did not complete the handshake; its connections are slowed down");
    EXPECT_EQ(linkLog().filter(slowed).size(), 1);
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < 5; ++i) {
        auto refused = connect("127.0.0.5");
        EXPECT_TRUE(refused->waitClosed());
        EXPECT_TRUE(refused->received.isEmpty()) << "no challenge while slowed down";
    }
    ASSERT_LT(waited.elapsed(), 900) << "the machine was too slow to see the wait";
    // Meanwhile the control computer gets in from its own address, and leaves.
    auto control = connect();
    ASSERT_EQ(control->authenticate(kSecret), '0');
    control.reset();
    ASSERT_TRUE(linkFree());
    // After the wait of a second the address is heard again; one more failure doubles it.
    pumpFor(int(1100 - waited.elapsed()));
    ASSERT_TRUE(fail("127.0.0.5"));
    auto again = connect("127.0.0.5");
    EXPECT_TRUE(again->waitClosed());
    EXPECT_TRUE(again->received.isEmpty());
    pumpFor(2100);
    auto honest = connect("127.0.0.5");
    EXPECT_EQ(honest->authenticate(kSecret), '0');
    honest.reset();
    ASSERT_TRUE(linkFree());
    // Its success cleared the record: three more failures before it is slowed again.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(fail("127.0.0.5")) << i;
    EXPECT_EQ(linkLog().filter(slowed).size(), 1);
    ASSERT_TRUE(fail("127.0.0.5")) << "the third is heard";
    EXPECT_EQ(linkLog().filter(slowed).size(), 2);
}

// A storm of connections that never finish is logged one by one only for an address's first
// connections in a period, then summed up in one line when the period ends.
TEST_F(LinkTest, AStormOfConnectionsIsSummedUpOncePerAddressAndPeriod) {
    listen([](ControlServer::Settings& s) {
        s.logPeriodMs = 5000;
        s.connectionsLoggedPerPeriod = 4;
        s.failuresBeforeSlowing = 6;
    });
    constexpr int kStorm = 60;
    for (int i = 0; i < kStorm; ++i) {
        LoopbackClient c(server->serverPort(), "127.0.0.6");
        if (i % 2) pumpUntil([&c] { return c.received.size() >= 5 || c.closed(); }, 100);
        c.socket.abort();
    }
    auto linesOf = [this] { return linkLog().filter(QStringLiteral("127.0.0.6")); };
    ASSERT_TRUE(pumpUntil([&] { return !linesOf().filter(QStringLiteral("not logged one by one")).isEmpty(); }, 8000))
        << linesOf().join('\n').toStdString();
    pumpFor(50);
    const QStringList lines = linesOf();
    // Four connections told in two lines each, the slowing, and the sum of the rest.
    EXPECT_LE(lines.size(), 4 * 2 + 1 + 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral(" connected.")).size(), 4);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("127.0.0.6: %1 more connections in the last 5 s").arg(kStorm - 4)))
        << lines.last().toStdString();
}

TEST_F(LinkTest, TooMuchBeforeTheAnswerClosesTheConnection) {
    listen();
    auto client = connect();
    ASSERT_TRUE(client->challenge());
    client->send(QByteArray(5000, 'x'));
    EXPECT_TRUE(client->waitClosed());
    EXPECT_EQ(linkLog().filter(QStringLiteral("sent more than 4096 bytes without answering")).size(), 1);
}

TEST_F(LinkTest, TheLinkListensOnlyWithAValidSecretAndNeverLogsIt) {
    for (const QByteArray& secret : {QByteArray(), QByteArray("short"), QByteArray("nine char"), QByteArray("tab\there")}) {
        ControlServer::Settings s;
        s.address = QHostAddress::LocalHost;
        s.port = 0;
        s.secret = secret;
        ControlServer link(host(), s, {});
        QString error;
        EXPECT_FALSE(link.listen(error)) << secret.toStdString();
        EXPECT_FALSE(link.isListening());
        EXPECT_TRUE(error.contains(QLatin1String("control/secret"))) << error.toStdString();
    }
    listen();
    auto client = authenticated();
    client.reset();
    ASSERT_TRUE(linkFree());
    for (const QString& line : log()) EXPECT_FALSE(line.contains(QLatin1String(kSecret))) << line.toStdString();
}

}  // namespace
