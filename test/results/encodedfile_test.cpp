/*
 * Runs the encoded results format end to end, encoding with the built-in public key text and
 * decoding with the private half kept as test data. The assertions fix the layout: a 16-byte
 * header line, a 16-byte IV, 171 bytes of RSA-encrypted key, then text in whole 16-byte blocks. An
 * empty list ends with five spaces. A KeyPool that the first encoding fills gives all files of a
 * session the same key and IV. Damaged or foreign files must come back as errors, and a bad public
 * key must leave an existing file untouched.
 */
#include "demokeys.h"
#include "results/demokey.h"
#include "results/encodedfile.h"
#include "results/encodedfilereader.h"
#include "results/rsa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray demoText(DemonstrationPublicKeyText);

// EXPECT is used because ASSERT cannot stand in a function that returns a value; after a recorded
// failure, value() is still called.
QByteArray encode(const QStringList& lines, KeyPool& pool) {
    ErrorOr<QByteArray> bytes = encodeLinesToBytes(lines, demoText, pool);
    EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
    return bytes.value();
}

// A fresh pool on each call gives each file its own key and IV.
QByteArray encode(const QStringList& lines) {
    KeyPool pool;
    return encode(lines, pool);
}

}  // namespace

TEST(EncodedFile, AnEmptyListIsHeaderIvKeyTextAndFiveSpaces) {
    KeyPool pool;
    const QByteArray file = encode({}, pool);
    // 16 header bytes + 16 IV bytes + 171 key bytes + 5 spaces = 208.
    ASSERT_EQ(file.size(), 208);
    EXPECT_EQ(file.left(16), "ZMK ENCODED 02\r\n");
    EXPECT_EQ(file.mid(16, 16), QByteArray(reinterpret_cast<const char*>(pool.iv()), 16));
    EXPECT_EQ(file.mid(203), "     ");
    // Bytes 32 to 202 decrypting shows that the key field sits directly after the IV.
    EXPECT_TRUE(demoPrivateKey().DecryptKey(file.mid(32, 171)).ok());
}

TEST(EncodedFile, TextIsCutIntoWholeBlocks) {
    const struct {
        QStringList lines;
        int size;
    } cases[] = {
        {{"12345678901234"}, 208 + 16},   // 14 characters and CR LF fill one block exactly
        {{"123456789012345"}, 208 + 32},  // the line feed spills into a second block
        {{"a", "b"}, 208 + 16},
        {{""}, 208 + 16},
    };
    // Each line is written with CR LF. "12345678901234" plus CR LF is 16 bytes, one block. Fifteen
    // characters push the LF to a 17th byte, so a second block is needed. "a\r\nb\r\n" is 6 bytes
    // and fits one block. An empty line is still CR LF, one block.
    for (const auto& c : cases) EXPECT_EQ(encode(c.lines).size(), c.size) << c.lines.join('|').toStdString();
}

TEST(EncodedFile, LinesComeBackThroughThePrivateKey) {
    // The lines cover an empty line, trailing spaces that must not be trimmed, non-ASCII text and
    // a 1000-character line spanning many blocks, followed by fifty log-style lines.
    QStringList lines = {"VDStest1\tScore\t7", "", "trailing spaces   ", "Grüße, 東京", QString(1000, 'x')};
    for (int i = 0; i < 50; ++i) lines.append(QStringLiteral("%1h 2m 3s 4ms (%2)\tTouch at (%3, 7).").arg(i).arg(i * 13).arg(i * 3));
    const ErrorOr<QStringList> decoded = decodeEncodedFile(encode(lines), demoPrivateKey());
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(decoded.value(), lines);

    // An empty list decodes to no lines, which differs from the single empty line that {""}
    // produces.
    const ErrorOr<QStringList> none = decodeEncodedFile(encode({}), demoPrivateKey());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isEmpty());
}

TEST(EncodedFile, TheFilesOfOneSessionShareKeyAndIvTakenFromThePool) {
    KeyPool pool;
    ASSERT_FALSE(pool.isFilled());
    const QByteArray results = encode({"A\tx\t1"}, pool);
    ASSERT_TRUE(pool.isFilled()) << "the encoder fills a pool that was never filled";
    const QByteArray log = encode({"0h 0m 0s 0ms (0)\tA.x = 1"}, pool);

    const RsaPrivateKey key = demoPrivateKey();
    const QByteArray poolKey(reinterpret_cast<const char*>(pool.aesKey()), KeyPool::KeySize);
    EXPECT_EQ(key.DecryptKey(results.mid(32, 171)).value(), poolKey);
    EXPECT_EQ(key.DecryptKey(log.mid(32, 171)).value(), poolKey);
    // The shared IV appears at offset 16 in both files.
    EXPECT_EQ(results.mid(16, 16), log.mid(16, 16));
}

TEST(EncodedFile, DamagedOrForeignFilesAreReportedNotDecoded) {
    const QByteArray good = encode({"12345678901234", "second line"});
    QByteArray lastBlockChanged = good;
    // Flipping bits in the third-to-last byte changes only the final text block, so the header and
    // key field stay intact and only the text fails to decode.
    lastBlockChanged[good.size() - 3] = char(lastBlockChanged[good.size() - 3] ^ 0x55);
    const ErrorOr<RsaPrivateKey> otherKey = RsaPrivateKey::generate();
    ASSERT_TRUE(otherKey.ok());
    const RsaPrivateKey demo = demoPrivateKey();

    // "header only" stops at byte 100, inside the key field, and chopped(1) leaves a partial last
    // block; both are reported as cut short.
    const struct {
        const char* what;
        QByteArray file;
        const RsaPrivateKey& key;
        const char* error;
    } cases[] = {
        {"plain text", "VDStest1\tScore\t7\r\n", demo, "header"},
        {"cut short", good.chopped(1), demo, "cut short"},
        {"header only", good.left(100), demo, "cut short"},
        {"another key", good, otherKey.value(), "does not open with this private key"},
        {"changed text", lastBlockChanged, demo, "does not decode"},
    };
    for (const auto& c : cases) {
        const ErrorOr<QStringList> decoded = decodeEncodedFile(c.file, c.key);
        ASSERT_FALSE(decoded.ok()) << c.what;
        EXPECT_TRUE(decoded.error().contains(c.error)) << c.what << ": " << decoded.error().toStdString();
    }
}

TEST(EncodedFile, EncodeStringsWritesTheFileAndABadKeyLeavesTheOldOneAlone) {
    QTemporaryDir folder;
    const QString path = folder.filePath("results.pmtxt");
    KeyPool pool;
    ASSERT_TRUE(EncodeStrings({"A\tx\t1", "B\ty\t2"}, path, demoText, pool).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    EXPECT_EQ(decodeEncodedFile(written, demoPrivateKey()).value(), QStringList({"A\tx\t1", "B\ty\t2"}));

    // The text is no public key, so the call fails before the file is touched: the old bytes stay
    // and no extra file appears.
    const ErrorOr<void> failed = EncodeStrings({"C\tz\t3"}, path, "no key here", pool);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Public key not valid");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"results.pmtxt"});
}

// pool.bytes() holds twelve 4-byte words. mixIndex() advances by one per mix and wraps after 12,
// so fourteen turns visit words 0 to 11, then 0 and 1, and each mix changes only that word.
TEST(KeyPool, MixingStirsOneWordAtATimeInTurn) {
    KeyPool pool;
    ASSERT_TRUE(pool.refill().ok());
    for (int turn = 0; turn < 14; ++turn) {
        const auto before = pool.bytes();
        const int word = pool.mixIndex();
        EXPECT_EQ(word, turn % 12);
        pool.mix(0x12345678u);
        const auto after = pool.bytes();
        for (int w = 0; w < 12; ++w) {
            const bool changed = !std::equal(before.begin() + 4 * w, before.begin() + 4 * w + 4, after.begin() + 4 * w);
            EXPECT_EQ(changed, w == word) << "turn " << turn << " word " << w;
        }
    }
}
