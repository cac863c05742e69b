// The control link's wire format: the answer arithmetic, the messages the station sends,
// and the client's reading of them however the bytes are split.

#include "controllink/controlprotocol.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>

namespace {

using controlwire::StationReader;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

TEST(ControlWire, TheAnswerIsEachCharacterTimesTheChallengeWrappedTo32BitsModulo255) {
    struct Case {
        const char* secret;
        quint32 r;
        QByteArray answer;
    };
    const std::vector<Case> cases{
        {"ABCDEFGH", 0, bytes({0, 0, 0, 0, 0, 0, 0, 0})},
        {"ABCDEFGH", 1, bytes({65, 66, 67, 68, 69, 70, 71, 72})},
        {"ABCDEFGH", 1000, bytes({230, 210, 190, 170, 150, 130, 110, 90})},
        // The product wraps: 65 * (2^32 - 1) is 2^32 - 65, and 2^32 leaves 1 modulo 255.
        {"ABCDEFGH", 0xFFFFFFFFu, bytes({191, 190, 189, 188, 187, 186, 185, 184})},
        {"Kx7#pQ2w", 32767, bytes({90, 195, 100, 110, 199, 87, 230, 68})},
        {" ~ ~ ~ ~", 0x9E3779B9u, bytes({14, 37, 14, 37, 14, 37, 14, 37})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controlwire::answerFor(QByteArray(c.secret), c.r), c.answer) << c.secret << " " << c.r;
        EXPECT_EQ(controlwire::answerMessage(QByteArray(c.secret), c.r), QByteArray("?\x08") + c.answer);
    }
}

// The challenges the station draws, proved over every printable character. An answer byte is
// ((c * R) mod 2^32) mod 255; the station draws R from 65536 to 34087042 and sharing no
// factor with 255 = 3 * 5 * 17.
TEST(ControlWire, EveryChallengeTheStationDrawsGivesEachPrintableCharacterItsOwnByte) {
    constexpr quint32 kLowest = 65536, kHighest = 34087042;
    QByteArray printable;
    for (int c = 0x20; c <= 0x7e; ++c) printable.append(char(c));
    // 1. Up to the highest challenge no product of a printable character (at most 126) wraps
    //    past 2^32, and just above it one does.
    EXPECT_LE(quint64(126) * kHighest, 0xFFFFFFFFull);
    EXPECT_GT(quint64(126) * (kHighest + 1), 0xFFFFFFFFull);
    // 2. Without a wrap, (c * R) mod 255 is (c * (R mod 255)) mod 255: a byte depends on R only
    //    through R mod 255. The link's own arithmetic agrees, at both ends and across the range.
    std::vector<quint32> samples{kLowest, kLowest + 1, kHighest - 1, kHighest};
    for (quint32 r = kLowest; r < kHighest; r += 104729) samples.push_back(r);
    for (quint32 r : samples) {
        const QByteArray answer = controlwire::answerFor(printable, r);
        for (int i = 0; i < printable.size(); ++i)
            ASSERT_EQ(quint8(answer[i]), quint32(printable[i]) * (r % 255) % 255) << "challenge " << r;
    }
    // 3. So all 255 remainders cover every challenge of the range. A remainder sharing no
    //    factor with 255 gives the 95 characters 95 different bytes, none 0; any other gives two
    //    characters the same byte, and the station draws no challenge with it.
    for (quint32 rest = 0; rest < 255; ++rest) {
        std::set<int> bytes;
        for (char c : printable) bytes.insert(int(quint32(c) * rest % 255));
        const quint32 inRange = kLowest + (rest + 255 - kLowest % 255) % 255;  // a challenge with this remainder
        ASSERT_EQ(inRange % 255, rest);
        const bool coprime = rest % 3 != 0 && rest % 5 != 0 && rest % 17 != 0;
        EXPECT_EQ(controlwire::isFairChallenge(inRange), coprime) << "remainder " << rest;
        if (coprime) {
            EXPECT_EQ(bytes.size(), 95u) << "remainder " << rest;
            EXPECT_EQ(bytes.count(0), 0u) << "remainder " << rest;
        } else {
            EXPECT_LT(bytes.size(), 95u) << "remainder " << rest;
        }
    }
    // 4. Outside the range nothing is drawn: the challenges that answer 0 for every secret or
    //    give the secret back as it is (1) or doubled (2), and those whose products wrap
    //    (34087043 and 2^31 - 1 share no factor with 255).
    for (quint32 r : {0u, 1u, 2u, 4u, 7u, 255u, 65535u, 255u * 1000u, kHighest + 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_FALSE(controlwire::isFairChallenge(r)) << r;
    EXPECT_TRUE(controlwire::isFairChallenge(kLowest + 1));  // 65537 = 2^16 + 1 shares no factor with 255
    // 5. What the station draws is always fair, and spread over the range.
    quint32 low = kHighest, high = kLowest;
    for (int i = 0; i < 20000; ++i) {
        const quint32 r = controlwire::drawChallenge();
        ASSERT_TRUE(controlwire::isFairChallenge(r)) << r;
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, kLowest + (kHighest - kLowest) / 100);
    EXPECT_GT(high, kHighest - (kHighest - kLowest) / 100);
}

TEST(ControlWire, TheSecretIsEightPrintableCharacters) {
    EXPECT_TRUE(controlwire::isValidSecret("Kx7#pQ2w"));
    EXPECT_TRUE(controlwire::isValidSecret(" ~ ~ ~ ~"));
    for (const QByteArray& bad : {QByteArray(), QByteArray("Kx7#pQ2"), QByteArray("Kx7#pQ2wz"), QByteArray("Kx7#\tQ2w"),
                                  QByteArray("Kx7#\x7fQ2w"), QByteArray("Kx7#\xc3\xa9Q2")})
        EXPECT_FALSE(controlwire::isValidSecret(bad)) << bad.toStdString();
}

TEST(ControlWire, StationMessagesHaveTheirExactBytes) {
    EXPECT_EQ(controlwire::challengeMessage(0x01020304), bytes({'?', 4, 3, 2, 1}));
    EXPECT_EQ(controlwire::acceptanceMessage(5), QByteArray("5"));
    // "Failed to write results to disk." is 32 characters.
    EXPECT_EQ(controlwire::failureReport("Failed to write results to disk."),
              QByteArray("*") + char(32) + "Failed to write results to disk.");
    // A file of 65537 bytes: "!", 11, "results.pmb", then the size 0x00010001.
    EXPECT_EQ(controlwire::fileHeader("results.pmb", 65537), QByteArray("!") + char(11) + "results.pmb" + bytes({1, 0, 1, 0}));
    // Commands: digits set the session number, "a".."p" are menu entries 0..15.
    EXPECT_EQ(controlwire::sessionOfCommand('7'), 7);
    EXPECT_EQ(controlwire::menuEntryOfCommand('a'), 0);
    EXPECT_EQ(controlwire::menuEntryOfCommand('c'), 2);
    EXPECT_EQ(controlwire::menuEntryOfCommand('p'), 15);
    EXPECT_EQ(controlwire::menuEntryOfCommand('q'), std::nullopt);
    EXPECT_EQ(controlwire::sessionOfCommand('a'), std::nullopt);
}

// What a client reads from one station stream, with the file's pieces joined.
QStringList readAll(StationReader& reader, const QByteArray& stream, int chunk, QByteArray& file) {
    QStringList out;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        for (const auto& m : reader.feed(stream.mid(at, chunk))) {
            switch (m.kind) {
            case StationReader::Message::Challenge: out << QStringLiteral("challenge %1").arg(m.challenge); break;
            case StationReader::Message::Accepted: out << QStringLiteral("accepted %1").arg(m.sessionNumber); break;
            case StationReader::Message::FileBegin:
                out << QStringLiteral("file %1 %2").arg(QString::fromLatin1(m.name)).arg(m.size);
                break;
            case StationReader::Message::FileData: file += m.data; break;
            case StationReader::Message::FileEnd: out << QStringLiteral("end"); break;
            case StationReader::Message::Failure: out << QStringLiteral("failure %1").arg(QString::fromLatin1(m.text)); break;
            case StationReader::Message::Unknown: out << QStringLiteral("unknown %1").arg(int(m.data[0])); break;
            }
        }
    }
    return out;
}

TEST(ControlWire, TheClientReadsMessagesHoweverTheyAreSplit) {
    QByteArray content(70000, '\0');
    for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7);
    // A file whose content starts with bytes that would also begin messages.
    content[0] = '?';
    content[1] = '*';
    const QByteArray stream = controlwire::challengeMessage(42) + "3" + controlwire::failureReport("Failed to write results to disk.") +
                              controlwire::fileHeader("results.pmb", quint32(content.size())) + content +
                              controlwire::fileHeader("empty", 0) + "\x01";
    const QStringList expected{QStringLiteral("challenge 42"), QStringLiteral("accepted 3"),
                               QStringLiteral("failure Failed to write results to disk."), QStringLiteral("file results.pmb 70000"),
                               QStringLiteral("end"), QStringLiteral("file empty 0"), QStringLiteral("end"), QStringLiteral("unknown 1")};
    for (int chunk : {1, 3, 7, 4096, int(stream.size())}) {
        StationReader reader;
        QByteArray file;
        EXPECT_EQ(readAll(reader, stream, chunk, file), expected) << "chunk " << chunk;
        EXPECT_EQ(file, content) << "chunk " << chunk;
        EXPECT_FALSE(reader.midMessage());
    }
    StationReader reader;
    QByteArray file;
    readAll(reader, controlwire::fileHeader("results.pmb", 10) + "abc", 100, file);
    EXPECT_TRUE(reader.midMessage());
}

}  // namespace
