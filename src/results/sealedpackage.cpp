/*
 * Seals a package into chunked AES-192-GCM and opens it again. seal draws a fresh 24-byte key,
 * wraps it with TRSA, writes the 192-byte head, then streams the input in chunks of up to 64 KiB,
 * each passed through crypt with its index and last flag bound into the nonce and authenticated
 * data. It reads one chunk ahead to know whether the current one is last; unseal mirrors this by
 * reading the next chunk head ahead. sealFile and readAny wrap both around temporary files, and
 * KeyWiper clears the AES key on every return path.
 */
#include "sealedpackage.h"

#include "results/atomicfile.h"
#include "results/openssl.h"
#include "results/rsa.h"

#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

namespace package {

namespace {

constexpr int kHeaderLength = 16;
constexpr int kBodyStart = 192;  // header, key text and the spaces that pad it to 16 bytes
constexpr qint64 kChunk = 65536;
constexpr int kTagLength = 16;
constexpr int kNonceLength = 12;
// Each chunk record starts with 20 bytes: the 4-byte big-endian length, then the 16-byte tag.
constexpr int kChunkHead = 4 + kTagLength;

// The nonce and the authenticated data of chunk `index`.
void chunkParameters(quint64 index, quint32 length, bool last, unsigned char nonce[kNonceLength], unsigned char aad[13]) {
    // The nonce is the index as 8 big-endian bytes followed by 4 zero bytes; index 3 gives seven
    // zero bytes, 03, then four zero bytes. Indices differ within a package and the key is fresh
    // per package, so no nonce repeats under one key.
    std::fill(nonce, nonce + kNonceLength, 0);
    qToBigEndian(index, nonce);
    // The 13 authenticated bytes are the index (8), the length (4) and the last flag (1), so a
    // chunk that is moved, resized or given another flag fails its tag.
    qToBigEndian(index, aad);
    qToBigEndian(length, aad + 8);
    aad[12] = last ? 1 : 0;
}

// Seals or opens one chunk in place; `tag` is written when sealing and checked when opening.
bool crypt(bool sealing, const QByteArray& key, quint64 index, bool last, QByteArray& data, unsigned char tag[kTagLength]) {
    unsigned char nonce[kNonceLength], aad[13];
    chunkParameters(index, quint32(data.size()), last, nonce, aad);
    CipherCtxHandle ctx(EVP_CIPHER_CTX_new());
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    int produced = 0, finalLength = 0;
    // Both directions run the same steps in the same order: cipher, IV length, then key and nonce,
    // then authenticated data, then the data itself, in place.
    const auto init = sealing ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    const auto update = sealing ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    // An empty chunk skips the data update and authenticates only the 13 bytes, which is how an
    // empty package still carries a tag.
    if (!ctx || init(ctx.get(), EVP_aes_192_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) != 1 ||
        init(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nonce) != 1 ||
        update(ctx.get(), nullptr, &produced, aad, sizeof aad) != 1 ||
        (!data.isEmpty() && update(ctx.get(), bytes, &produced, bytes, int(data.size())) != 1))
        return false;
    // Sealing reads the tag after finalising; opening sets the expected tag before
    // DecryptFinal_ex, which is where a mismatch appears as failure.
    if (sealing)
        return EVP_EncryptFinal_ex(ctx.get(), bytes + produced, &finalLength) == 1 &&
               EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag) == 1;
    return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), bytes + produced, &finalLength) == 1;
}

// Reads up to `n` bytes, as many as the device gives until it ends.
QByteArray readUpTo(QIODevice& in, qint64 n) {
    // read may return fewer bytes than asked, so it loops; an empty read ends it, so a short
    // result means end of data or a read error.
    QByteArray out;
    while (out.size() < n) {
        const QByteArray part = in.read(n - out.size());
        if (part.isEmpty()) break;
        out += part;
    }
    return out;
}

// Holds a reference, so it wipes whatever buffer the key is in when its scope ends, early returns
// included.
struct KeyWiper {
    QByteArray& key;
    ~KeyWiper() { OPENSSL_cleanse(key.data(), size_t(key.size())); }
};

}  // namespace

ErrorOr<void> seal(QIODevice& plain, QIODevice& out, const QByteArray& publicKeyText) {
    // The wiper is in place before the first return, so the key is wiped however seal ends.
    QByteArray key(TRSA::SymKeyBytes, '\0');
    KeyWiper wiper{key};
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(key.size())) != 1)
        return ErrorOr<void>::failure(lastOpensslError());
    TRSA rsa;
    if (auto loaded = rsa.PutPublicKeyString(publicKeyText); !loaded) return loaded;
    const ErrorOr<QByteArray> keyText = rsa.EncryptKey(reinterpret_cast<const std::uint8_t*>(key.constData()));
    if (!keyText) return ErrorOr<void>::failure(keyText.error());
    // The head is the 16-byte header, the key text, then spaces up to 192 bytes: 16 + 171 + 5.
    QByteArray head = QByteArray(SealedHeader, kHeaderLength) + keyText.value();
    head += QByteArray(kBodyStart - head.size(), ' ');
    auto written = [&out](const QByteArray& bytes) {
        return out.write(bytes) == bytes.size() ? ErrorOr<void>()
                                                : ErrorOr<void>::failure(QStringLiteral("cannot write: %1").arg(out.errorString()));
    };
    if (auto w = written(head); !w) return w;

    // Read-ahead loop: a full chunk triggers reading the next one, and an empty next makes the
    // current chunk last. For 131072 bytes, chunk 0 is full, chunk 1 is full and its read-ahead is
    // empty, so chunk 1 is last; empty input gives one empty last chunk.
    QByteArray chunk = readUpTo(plain, kChunk);
    for (quint64 index = 0;; ++index) {
        QByteArray next = chunk.size() == kChunk ? readUpTo(plain, kChunk) : QByteArray();
        const bool last = next.isEmpty();
        unsigned char tag[kTagLength];
        if (!crypt(true, key, index, last, chunk, tag)) return ErrorOr<void>::failure(lastOpensslError());
        // A record is the 4-byte big-endian length, the tag, then the ciphertext that crypt wrote
        // over chunk.
        QByteArray record(4, Qt::Uninitialized);
        qToBigEndian(quint32(chunk.size()), record.data());
        record.append(reinterpret_cast<const char*>(tag), kTagLength);
        if (auto w = written(record + chunk); !w) return w;
        if (last) break;
        chunk = std::move(next);
    }
    // A failed read ends the loop like the true end; bytes still available, or a file not at its
    // end, turn that into an error.
    if (plain.bytesAvailable() > 0 || (!plain.isSequential() && !plain.atEnd()))
        return ErrorOr<void>::failure(QStringLiteral("the package could not be read to its end: %1").arg(plain.errorString()));
    return {};
}

ErrorOr<void> sealFile(const QString& packagePath, const QString& sealedPath, const QByteArray& publicKeyText) {
    QFile in(packagePath);
    if (!in.open(QIODevice::ReadOnly))
        return ErrorOr<void>::failure(QStringLiteral("%1 cannot be read: %2").arg(packagePath, in.errorString()));
    // The sealed form is written to a temporary file and renamed into place: whole or absent.
    QTemporaryFile out(sealedPath + QStringLiteral(".XXXXXX"));
    if (!out.open()) return ErrorOr<void>::failure(QStringLiteral("%1 cannot be created: %2").arg(sealedPath, out.errorString()));
    if (auto sealed = seal(in, out, publicKeyText); !sealed)
        return ErrorOr<void>::failure(QStringLiteral("%1: %2").arg(sealedPath, sealed.error()));
    // Flush and fsync put the bytes on disk before the rename, so the sealed name never points at
    // a partly written file.
    if (!out.flush() || ::fsync(out.handle()) != 0 || !out.rename(sealedPath))
        return ErrorOr<void>::failure(QStringLiteral("%1 cannot be written: %2").arg(sealedPath, out.errorString()));
    // Auto-remove is turned off only after a successful rename; on any earlier failure the
    // temporary file deletes its partial content when destroyed.
    out.setAutoRemove(false);
    return {};
}

ErrorOr<void> unseal(QIODevice& sealed, QIODevice& plain, const RsaPrivateKey& key) {
    // A file shorter than 192 bytes or with another header is refused before any key work.
    const QByteArray head = readUpTo(sealed, kBodyStart);
    if (head.size() < kBodyStart || !head.startsWith(QByteArray(SealedHeader, kHeaderLength)))
        return ErrorOr<void>::failure(QStringLiteral("not a sealed package (no \"ZMK PACKAGE 01\" header)"));
    // The key text is the 171 characters after the header; the padding spaces are not read.
    ErrorOr<QByteArray> aesKey = key.DecryptKey(head.mid(kHeaderLength, TRSA::KeyTextLength));
    if (!aesKey) return ErrorOr<void>::failure(QStringLiteral("the package was not sealed for this key (%1)").arg(aesKey.error()));
    KeyWiper wiper{aesKey.value()};
    // Like seal, this reads one chunk head ahead: an empty next head makes the current chunk last,
    // and since that flag is authenticated, dropping trailing chunks makes the new final chunk
    // fail its tag.
    QByteArray chunkHead = readUpTo(sealed, kChunkHead);
    for (quint64 index = 0;; ++index) {
        if (chunkHead.size() < kChunkHead)
            return ErrorOr<void>::failure(QStringLiteral("the package is cut short at chunk %1").arg(index));
        const quint32 length = qFromBigEndian<quint32>(chunkHead.constData());
        // seal never writes a length over 64 KiB, so a larger one is rejected before any read of
        // that size.
        if (length > kChunk) return ErrorOr<void>::failure(QStringLiteral("chunk %1 is damaged (length %2)").arg(index).arg(length));
        QByteArray data = readUpTo(sealed, length);
        if (data.size() != qsizetype(length))
            return ErrorOr<void>::failure(QStringLiteral("the package is cut short in chunk %1").arg(index));
        const QByteArray nextHead = readUpTo(sealed, kChunkHead);
        // A partial next head of 1 to 19 bytes counts as not last, and the next pass reports the
        // package cut short.
        const bool last = nextHead.isEmpty();
        unsigned char tag[kTagLength];
        std::copy(chunkHead.constBegin() + 4, chunkHead.constBegin() + kChunkHead, tag);
        if (!crypt(false, aesKey.value(), index, last, data, tag))
            return ErrorOr<void>::failure(last ? QStringLiteral("chunk %1 is damaged, or the package is cut short there").arg(index)
                                               : QStringLiteral("chunk %1 is damaged").arg(index));
        // Plaintext is written only after its tag has been verified, then the in-memory copy is
        // wiped.
        if (plain.write(data) != data.size())
            return ErrorOr<void>::failure(QStringLiteral("cannot write the opened package: %1").arg(plain.errorString()));
        OPENSSL_cleanse(data.data(), size_t(data.size()));
        if (last) return {};
        chunkHead = nextHead;
    }
}

// False also when the file cannot be opened or holds fewer than 16 bytes.
bool isSealed(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(kHeaderLength) == QByteArray(SealedHeader, kHeaderLength);
}

ErrorOr<Contents> readAny(const QString& path, const RsaPrivateKey* key) {
    using Result = ErrorOr<Contents>;
    // Files without the sealed header are read by readAsFarAsItGoes.
    if (!isSealed(path)) return readAsFarAsItGoes(path);
    if (!key) return Result::failure(QStringLiteral("%1 is sealed: give the private key (--key)").arg(path));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return Result::failure(QStringLiteral("%1 cannot be read: %2").arg(path, in.errorString()));
    // Opened into a private temporary file, read back, and gone.
    QTemporaryFile plain;
    if (!plain.open()) return Result::failure(QStringLiteral("no temporary file: %1").arg(plain.errorString()));
    if (auto opened = unseal(in, plain, *key); !opened) return Result::failure(QStringLiteral("%1: %2").arg(path, opened.error()));
    // Flushing is needed because read opens the temporary file again by name and must see every
    // byte.
    if (!plain.flush()) return Result::failure(plain.errorString());
    ErrorOr<std::vector<Record>> records = read(plain.fileName());
    if (!records) return Result::failure(QStringLiteral("%1: %2").arg(path, records.error()));
    // Only records is filled; the other members of Contents keep their defaults.
    Contents contents;
    contents.records = std::move(records).value();
    return contents;
}

}  // namespace package
