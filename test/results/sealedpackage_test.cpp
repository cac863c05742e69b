// Sealed packages: what goes in comes out byte for byte at every chunk boundary, only for the
// key it was sealed for, and a package damaged, reordered or cut anywhere (a whole chunk
// off the end included) is refused with where.

#include "demokeys.h"
#include "results/resultskey.h"
#include "results/sealedpackage.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The setting "demo" yields the demonstration public key text.
QByteArray demoPublicKey() { return resultsKeyFromSetting("demo").value(); }

// Sealing failures are recorded without stopping the test; whatever was written is returned.
QByteArray sealBytes(const QByteArray& plain) {
    QBuffer in, out;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    const ErrorOr<void> sealed = package::seal(in, out, demoPublicKey());
    EXPECT_TRUE(sealed.ok()) << sealed.error().toStdString();
    return out.data();
}

// On failure, unseal's error text is passed through unchanged so tests can search it.
ErrorOr<QByteArray> unsealBytes(const QByteArray& sealed, const RsaPrivateKey& key) {
    QBuffer in, out;
    in.setData(sealed);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    if (auto opened = package::unseal(in, out, key); !opened) return ErrorOr<QByteArray>::failure(opened.error());
    return out.data();
}

// Random content keeps the search for plaintext in the sealed bytes from matching by chance.
QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b) c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

}  // namespace

TEST(SealedPackage, OpensToTheSameBytesAtEveryChunkBoundary) {
    const RsaPrivateKey key = demoPrivateKey();
    // The sizes are empty, one byte, one below, exactly and one above the 65536-byte chunk, and
    // three chunks plus 10 bytes.
    for (int size : {0, 1, 65535, 65536, 65537, 3 * 65536 + 10}) {
        SCOPED_TRACE(size);
        const QByteArray plain = randomBytes(size);
        const QByteArray sealed = sealBytes(plain);
        EXPECT_TRUE(sealed.startsWith("ZMK PACKAGE 01\r\n"));
        // Header, key text and padding, then per chunk 20 bytes of length and tag.
        const int chunks = size == 0 ? 1 : (size + 65535) / 65536;
        EXPECT_EQ(sealed.size(), 192 + chunks * 20 + size);
        // Only meaningful from 64 bytes on, hence the size condition.
        EXPECT_FALSE(sealed.contains(plain.left(64)) && size >= 64) << "the plain bytes are in the sealed file";
        const ErrorOr<QByteArray> opened = unsealBytes(sealed, key);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        EXPECT_EQ(opened.value(), plain);
    }
}

TEST(SealedPackage, DamageCutsReorderingAndOtherKeysAreRefused) {
    const RsaPrivateKey key = demoPrivateKey();
    // 2 * 65536 + 100 bytes make chunks of 65536, 65536 and 100.
    const QByteArray sealed = sealBytes(randomBytes(2 * 65536 + 100));  // three chunks
    // Each full chunk takes 20 bytes of length and tag plus 65536 of data.
    const int chunk0 = 192, chunk1 = chunk0 + 20 + 65536, chunk2 = chunk1 + 20 + 65536;
    QByteArray flipped = sealed;
    // Flips one bit in the eighth data byte of chunk 1.
    flipped[chunk1 + 20 + 7] = char(flipped[chunk1 + 20 + 7] ^ 1);
    // Swaps chunks 0 and 1 and keeps the rest in place.
    QByteArray swapped = sealed.left(chunk0) + sealed.mid(chunk1, chunk2 - chunk1) + sealed.mid(chunk0, chunk1 - chunk0) + sealed.mid(chunk2);
    struct Case {
        const char* what;
        QByteArray file;
        const char* error;
    };
    // Each error text must name the chunk where opening stopped.
    for (const Case& c : {Case{"a byte changed in chunk 1", flipped, "chunk 1 is damaged"},
                          Case{"the last chunk cut off whole", sealed.left(chunk2), "chunk 1 is damaged, or the package is cut short there"},
                          Case{"cut inside the last chunk", sealed.left(sealed.size() - 1), "cut short in chunk 2"},
                          Case{"chunks swapped", swapped, "chunk 0 is damaged"},
                          Case{"bytes added at the end", sealed + "xx", "chunk 2 is damaged"},
                          Case{"a plain package", QByteArray("\x0d\0\0\0results.pmtxt", 17), "not a sealed package"}}) {
        SCOPED_TRACE(c.what);
        const ErrorOr<QByteArray> opened = unsealBytes(c.file, key);
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(opened.error().contains(c.error)) << opened.error().toStdString();
    }
    // A key of the right form but not the one the package was sealed for is refused with its own
    // message.
    const ErrorOr<RsaPrivateKey> other = RsaPrivateKey::generate();
    ASSERT_TRUE(other.ok());
    const ErrorOr<QByteArray> withOther = unsealBytes(sealed, other.value());
    ASSERT_FALSE(withOther.ok());
    EXPECT_TRUE(withOther.error().contains("not sealed for this key")) << withOther.error().toStdString();
}

TEST(SealedPackage, ReadAnyTakesPlainPackagesAsTheyAreAndSealedOnesWithTheKey) {
    QTemporaryDir dir;
    const QString plainPath = QDir(dir.path()).filePath("S7-1.pmb"), sealedPath = QDir(dir.path()).filePath("S7-1.pmbe");
    // 22 bytes: name length 11, debrief.txt, data length 3, abc; written twice, it gives two
    // records.
    const QByteArray record = QByteArray("\x0b\0\0\0debrief.txt\x03\0\0\0abc", 22);
    writeFile(plainPath, record + record);
    ASSERT_TRUE(package::sealFile(plainPath, sealedPath, demoPublicKey()).ok());
    EXPECT_TRUE(package::isSealed(sealedPath));
    EXPECT_FALSE(package::isSealed(plainPath));

    const RsaPrivateKey key = demoPrivateKey();
    for (const QString& path : {plainPath, sealedPath}) {
        // readAny opens either form; for the sealed one it uses the key.
        const auto records = package::readAny(path, &key);
        ASSERT_TRUE(records.ok()) << records.error().toStdString();
        ASSERT_EQ(records.value().records.size(), 2u);
        EXPECT_EQ(records.value().records[1].name, "debrief.txt");
        EXPECT_EQ(records.value().records[1].data, "abc");
    }
    EXPECT_TRUE(package::readAny(plainPath, nullptr).ok());
    const auto withoutKey = package::readAny(sealedPath, nullptr);
    ASSERT_FALSE(withoutKey.ok());
    // Without a key, the refusal points to the --key option.
    EXPECT_TRUE(withoutKey.error().contains("--key")) << withoutKey.error().toStdString();
}
