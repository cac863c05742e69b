// A thousand random byte streams thrown at the real link over loopback: garbage, answers of
// the right shape with the wrong bytes, commands after a wrong answer, slow and oversized
// streams, clients that close politely or vanish. The station must obey nothing, keep its
// battery where it was, and still serve an honest control computer afterwards.

#include "linkfixture.h"

#include <limits>
#include <random>

namespace {

TEST_F(LinkTest, AThousandRandomStreamsAreObeyedInNothing) {
    listen([](ControlServer::Settings& s) {
        s.answerTimeoutMs = 2000;
        // Every stream comes from one address and is to be heard and logged: slowing an
        // address down and summing up its connections are tested on their own.
        s.failuresBeforeSlowing = std::numeric_limits<int>::max();
        s.connectionsLoggedPerPeriod = std::numeric_limits<int>::max();
    });
    std::mt19937 random(20261213);
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto randomBytes = [&](int n) {
        QByteArray b(n, '\0');
        for (char& c : b) c = char(uniform(0, 255));
        return b;
    };
    const QByteArray commands = "0123456789abcdefghijklmnop!#%=";
    auto someCommands = [&] {
        QByteArray b;
        for (int i = uniform(1, 12); i > 0; --i) b.append(commands[uniform(0, int(commands.size()) - 1)]);
        return b;
    };

    constexpr int kStreams = 1000;
    for (int i = 0; i < kStreams; ++i) {
        LoopbackClient client(server->serverPort());
        ASSERT_FALSE(client.closed()) << "stream " << i;
        QByteArray stream;
        switch (i % 5) {
        case 0: stream = randomBytes(uniform(0, 600)); break;
        case 1: {  // an answer's shape with any length and content, then commands
            const int n = uniform(0, 255);
            stream = QByteArray("?") + char(n) + randomBytes(uniform(0, n)) + someCommands();
            break;
        }
        case 2: stream = QByteArray("?") + char(8) + randomBytes(8) + someCommands(); break;
        case 3: stream = someCommands() + randomBytes(uniform(0, 40)); break;
        case 4: stream = randomBytes(uniform(4000, 9000)); break;
        }
        // Some streams come in slowly, in pieces.
        const int pieces = i % 7 == 0 ? uniform(2, 5) : 1;
        const qsizetype size = (stream.size() + pieces - 1) / pieces;
        for (int p = 0; p < pieces; ++p) {
            client.send(stream.mid(p * size, size));
            if (pieces > 1) pumpFor(2);
        }
        pumpFor(1);
        if (i % 2 == 0) {
            client.socket.disconnectFromHost();
        } else {
            client.socket.abort();  // vanished
        }
        ASSERT_TRUE(linkFree()) << "stream " << i << " still held the link";
    }

    EXPECT_EQ(host().GetControlMode(), 0);
    EXPECT_EQ(host().currentFrame(), running);
    EXPECT_EQ(running->stops, 0);
    for (ProbeStep* entry : entries) EXPECT_EQ(entry->runs, 0) << entry->objectName().toStdString();
    EXPECT_TRUE(platform().requests.isEmpty()) << platform().requests.join(", ").toStdString();
    EXPECT_TRUE(packagesMade.isEmpty());
    EXPECT_TRUE(dialogs().shown().isEmpty()) << dialogs().shown().join(", ").toStdString();
    const QStringList lines = linkLog();
    EXPECT_TRUE(lines.filter(QStringLiteral("accepted")).isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral(" connected.")).size(), kStreams);
    // The answer-shaped streams reached the comparison; each flood reached it too (a "?" in
    // the noise) or the size limit.
    const qsizetype wrong = lines.filter(QStringLiteral("gave a wrong answer")).size();
    const qsizetype flooded = lines.filter(QStringLiteral("bytes without answering")).size();
    EXPECT_GE(wrong + flooded, 2 * kStreams / 5);
    EXPECT_GT(flooded, 0);

    // An honest computer is still served.
    auto honest = authenticated();
    honest->send("6");
    EXPECT_TRUE(pumpUntil([this] { return host().GetControlMode() == 6; }));
}

}  // namespace
