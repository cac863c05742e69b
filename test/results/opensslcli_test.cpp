// Encoded files open with the standard openssl command line: a raw RSA private-key
// operation on the key block and AES-192-CBC without padding on the text.

#include "demokeys.h"
#include "results/demokey.h"
#include "results/encodedfile.h"
#include "results/keylayout.h"
#include "results/textcodec.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so missing openssl output fails the
// 128-byte size check below rather than crashing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_* in a helper leaves only the helper, so after a failed write the test carries on and
// fails later on the missing or short file.
void writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// Finds openssl on PATH and fails the step if it is absent, runs longer than 30 seconds, or exits
// nonzero; openssl's stderr goes into the failure message.
void runOpenssl(const QStringList& args) {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    ASSERT_FALSE(openssl.isEmpty()) << "the openssl command line is needed (Debian package openssl)";
    QProcess process;
    process.start(openssl, args);
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

}  // namespace

// Each case is encoded with the demonstration public key, then opened with openssl alone: the RSA
// key block yields the AES key, and that key with the IV from the file decrypts the text.
TEST(EncodedFileWithOpenssl, KeyBlockAndTextOpenWithStandardTools) {
    // The expected plaintext is each line ended by CRLF, then spaces up to a multiple of 16: 14+2
    // = 16 needs none, 15+2 = 17 gets 15 spaces to reach 32, and 7+7 = 14 gets 2.
    const struct {
        QStringList lines;
        QByteArray plaintext;
    } cases[] = {
        {{"12345678901234"}, "12345678901234\r\n"},
        {{"123456789012345"}, "123456789012345\r\n               "},
        {{"A\tx\t1", "B\ty\t2"}, "A\tx\t1\r\nB\ty\t2\r\n  "},
    };
    // One folder serves every case; each round overwrites the same file names.
    QTemporaryDir folder;
    for (const auto& c : cases) {
        // A fresh pool per case, so aesKey() below is compared with the key of this encoding only.
        KeyPool pool;
        const ErrorOr<QByteArray> file = encodeLinesToBytes(c.lines, DemonstrationPublicKeyText, pool);
        ASSERT_TRUE(file.ok());

        // The key block is a little-endian number; openssl reads big-endian.
        const QByteArray keyBlock = DecodeString(file.value().mid(32, 171)).value();
        writeAll(folder.filePath("block.bin"), reversedBytes(keyBlock));
        // With padding mode none, openssl does the bare RSA operation and writes the whole
        // 128-byte number.
        runOpenssl({"pkeyutl", "-decrypt", "-inkey", demoPrivateKeyPath(), "-pkeyopt", "rsa_padding_mode:none",
                    "-in", folder.filePath("block.bin"), "-out", folder.filePath("opened.bin")});
        // Reversed back to little-endian, the AES key is the first 24 bytes and byte 127, the most
        // significant, is expected to be zero.
        const QByteArray opened = reversedBytes(readAll(folder.filePath("opened.bin")));
        ASSERT_EQ(opened.size(), 128);
        EXPECT_EQ(opened.at(127), 0);
        const QByteArray aesKey = opened.left(24);
        EXPECT_EQ(aesKey, QByteArray(reinterpret_cast<const char*>(pool.aesKey()), 24));

        // The ciphertext starts at offset 208 and the IV is the 16 bytes at offset 16; -nopad
        // because the plaintext carries its own space padding.
        writeAll(folder.filePath("text.bin"), file.value().mid(208));
        runOpenssl({"enc", "-d", "-aes-192-cbc", "-nopad", "-K", QString::fromLatin1(aesKey.toHex()), "-iv",
                    QString::fromLatin1(file.value().mid(16, 16).toHex()), "-in", folder.filePath("text.bin"),
                    "-out", folder.filePath("plain.bin")});
        EXPECT_EQ(readAll(folder.filePath("plain.bin")), c.plaintext) << c.lines.join('|').toStdString();
    }
}
