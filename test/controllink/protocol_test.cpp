// The control link's wire format: the answer arithmetic, the messages the station sends,
// and the client's reading of them however the bytes are split.

#include "controllink/controlprotocol.h"

#include <QStringList>
#include <gtest/gtest.h>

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
