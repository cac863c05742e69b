/*
 * Reverses the encoding of result files. decryptEncodedText checks the header and takes the IV and
 * key text from their fixed offsets. The RSA private key then opens the AES key, which is wiped as
 * soon as the cipher is keyed. Every whole 16-byte block after the key text's filling is
 * CBC-decrypted. decodeEncodedFile also requires the ciphertext to be whole blocks, and linesOf
 * then splits the plain text at CR LF and checks that only filling follows the last one.
 */
#include "results/encodedfilereader.h"

#include "results/encodedfile.h"
#include "results/rijndael.h"
#include "results/rsa.h"
#include "results/textcodec.h"

#include <openssl/crypto.h>

namespace {

ErrorOr<QStringList> failure(const QString& text) { return ErrorOr<QStringList>::failure(text); }

// The text before the filling: everything up to the last CR LF, which may be followed by
// nothing but the spaces that complete the last block.
ErrorOr<QStringList> linesOf(const QByteArray& plain) {
    // Example: for a, CR LF, b, CR LF and 3 spaces, end = 4 and textEnd = 6. The filling is then 3
    // spaces and the lines are a and b. Plain text that does not end in CR LF plus fewer than 16
    // spaces is reported as not decoding.
    const qsizetype end = plain.lastIndexOf("\r\n");
    const qsizetype textEnd = end < 0 ? 0 : end + 2;
    const QByteArray filling = plain.mid(textEnd);
    if (filling.size() >= TRijndael::BlockSize || filling.count(' ') != filling.size())
        return failure(QStringLiteral("The text does not decode with this key; the file may be damaged"));
    QStringList lines;
    // Empty text, or filling alone, gives no lines, because the filling check above has already
    // passed.
    if (end < 0) return lines;
    for (qsizetype start = 0; start <= end;) {
        // Every search finds a CR LF at or before end, since end is the last one, so lineEnd is
        // never -1 here.
        const qsizetype lineEnd = plain.indexOf("\r\n", start);
        lines.append(QString::fromUtf8(plain.mid(start, lineEnd - start)));
        start = lineEnd + 2;
    }
    return lines;
}

// Where the ciphertext starts: after the header, the IV, the key text and its filling.
qsizetype encodedTextStart() {
    const int keyTextLength = encodedLength(TRSA::KeyBytes);
    // The filling is 1 to 16 spaces, as in the encoder. A 171-character key text would give 16 +
    // 16 + 171 + 5 = 208.
    return EncodedFileHeaderLength + KeyPool::IvSize + keyTextLength + (TRijndael::BlockSize - keyTextLength % TRijndael::BlockSize);
}

}  // namespace

ErrorOr<QByteArray> decryptEncodedText(const QByteArray& file, const RsaPrivateKey& key) {
    using Result = ErrorOr<QByteArray>;
    if (!file.startsWith(QByteArray(EncodedFileHeader, EncodedFileHeaderLength)))
        return Result::failure(QStringLiteral("Not an encoded result file: the header \"ZMK ENCODED 02\" is missing"));
    const int keyTextLength = encodedLength(TRSA::KeyBytes);
    const qsizetype textStart = encodedTextStart();
    // A file shorter than the header and key block has nothing to decrypt.
    if (file.size() < textStart) return Result::failure(QStringLiteral("The encoded file is cut short or damaged"));

    const QByteArray iv = file.mid(EncodedFileHeaderLength, KeyPool::IvSize);
    const QByteArray keyText = file.mid(EncodedFileHeaderLength + KeyPool::IvSize, keyTextLength);
    QByteArray aesKey;
    {
        ErrorOr<QByteArray> opened = key.DecryptKey(keyText);
        if (!opened) return Result::failure(opened.error());
        aesKey = opened.value();
        OPENSSL_cleanse(opened.value().data(), size_t(opened.value().size()));
    }
    TRijndael aes;
    auto keyed = aes.InitialiseByte(reinterpret_cast<const std::uint8_t*>(aesKey.constData()), TRijndael::Med192, true);
    // The key is wiped as soon as the cipher is keyed, before the keying result is checked.
    OPENSSL_cleanse(aesKey.data(), size_t(aesKey.size()));
    if (!keyed) return Result::failure(keyed.error());

    // Any trailing part-block is dropped. For example, 40 bytes after textStart give 2 blocks, and
    // the last 8 bytes are left out.
    const qsizetype wholeBlocks = (file.size() - textStart) / TRijndael::BlockSize;
    QByteArray plain(wholeBlocks * TRijndael::BlockSize, '\0');
    QByteArray chain = iv;
    for (qsizetype at = textStart; at + TRijndael::BlockSize <= file.size(); at += TRijndael::BlockSize) {
        auto* out = reinterpret_cast<std::uint8_t*>(plain.data() + (at - textStart));
        const auto* in = reinterpret_cast<const std::uint8_t*>(file.constData() + at);
        if (auto decrypted = aes.DecBlock(in, out); !decrypted) return Result::failure(decrypted.error());
        // CBC: the decrypted block is XORed with the previous cipher block (the IV for the first
        // one), and this block's ciphertext becomes the next chaining value.
        for (int i = 0; i < TRijndael::BlockSize; ++i) out[i] ^= std::uint8_t(chain[i]);
        chain = file.mid(at, TRijndael::BlockSize);
    }
    return plain;
}

ErrorOr<QStringList> decodeEncodedFile(const QByteArray& file, const RsaPrivateKey& key) {
    // This check applies only when the header is present; without it, decryptEncodedText reports
    // the missing header. Ciphertext that is not whole blocks is refused here, whereas
    // decryptEncodedText would drop the remainder.
    if (file.startsWith(QByteArray(EncodedFileHeader, EncodedFileHeaderLength)) &&
        (file.size() < encodedTextStart() || (file.size() - encodedTextStart()) % TRijndael::BlockSize != 0))
        return failure(QStringLiteral("The encoded file is cut short or damaged"));
    const ErrorOr<QByteArray> plain = decryptEncodedText(file, key);
    if (!plain) return failure(plain.error());
    return linesOf(plain.value());
}
