/*
 * Turns lines into an encoded result file and streams it to a sink. The pool is filled if needed,
 * and TRSA encrypts the pool's AES key into the key text. Only then does the header go to the
 * sink: magic, IV, key text and filling spaces. BlockChain then CBC-encrypts the UTF-8 lines, each
 * followed by CR LF, and passes each full 16-byte cipher block to the same sink.
 * encodeLinesToBytes collects the output in memory, while EncodeStrings feeds an AtomicFileWriter
 * that opens on the first bytes and commits only after encoding succeeds.
 */
#include "results/encodedfile.h"

#include "results/atomicfile.h"
#include "results/rijndael.h"
#include "results/rsa.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

// CBC chaining over TRijndael: collects text into 16-byte blocks and writes each block's
// cipher as soon as it is full.
class BlockChain {
public:
    // The IV is copied in as the first chaining value; from then on chain_ always holds the last
    // cipher block written.
    BlockChain(TRijndael& aes, const std::uint8_t* iv, const EncodedSink& sink) : aes_(aes), sink_(sink) {
        std::memcpy(chain_, iv, sizeof chain_);
    }
    ~BlockChain() {
        // The last plain text block and the chaining value are wiped when the chain goes out of
        // scope.
        OPENSSL_cleanse(block_, sizeof block_);
        OPENSSL_cleanse(chain_, sizeof chain_);
    }

    ErrorOr<void> add(QByteArrayView text) {
        // Each pass fills the block with the bytes it lacks and writes it. For example, with fill_
        // = 10 and 20 new bytes, 6 complete the block and the other 14 start the next, so fill_ =
        // 14. A block filled exactly is written at once, so fill_ always stays below 16.
        while (fill_ + text.size() >= TRijndael::BlockSize) {
            const qsizetype take = TRijndael::BlockSize - fill_;
            std::memcpy(block_ + fill_, text.data(), size_t(take));
            text = text.sliced(take);
            if (auto written = writeBlock(); !written) return written;
        }
        std::memcpy(block_ + fill_, text.data(), size_t(text.size()));
        fill_ += int(text.size());
        return {};
    }

    // The last, partly filled block is completed with spaces.
    ErrorOr<void> finish() {
        // After an exactly full last block nothing is added, so the text then ends on its CR LF
        // with no filling.
        if (fill_ == 0) return {};
        std::memset(block_ + fill_, ' ', size_t(TRijndael::BlockSize - fill_));
        return writeBlock();
    }

private:
    ErrorOr<void> writeBlock() {
        // CBC: the plain block is XORed with the previous cipher block (the IV at first) and
        // encrypted into chain_, which is both the output and the next chaining value.
        for (int i = 0; i < TRijndael::BlockSize; ++i) block_[i] ^= chain_[i];
        if (auto encrypted = aes_.EncBlock(block_, chain_); !encrypted) return encrypted;
        fill_ = 0;
        return sink_(QByteArrayView(reinterpret_cast<const char*>(chain_), TRijndael::BlockSize));
    }

    TRijndael& aes_;
    const EncodedSink& sink_;
    std::uint8_t block_[TRijndael::BlockSize] = {};
    std::uint8_t chain_[TRijndael::BlockSize];
    int fill_ = 0;
};

}  // namespace

ErrorOr<void> encodeLines(const QStringList& lines, const QByteArray& publicKeyText, KeyPool& pool,
                          const EncodedSink& sink) {
    if (auto filled = pool.ensureFilled(); !filled) return filled;

    TRSA rsa;
    if (auto loaded = rsa.PutPublicKeyString(publicKeyText); !loaded) return loaded;
    ErrorOr<QByteArray> keyText = rsa.EncryptKey(pool.aesKey());
    rsa.Burn();
    if (!keyText) return ErrorOr<void>::failure(keyText.error());

    TRijndael aes;
    if (auto keyed = aes.InitialiseByte(pool.aesKey(), TRijndael::Med192); !keyed) return keyed;

    // Adds 1 to 16 spaces so the key text fills whole blocks. A 171-character key text leaves 171
    // % 16 = 11, so it gets 5 spaces.
    const qsizetype filling = TRijndael::BlockSize - keyText.value().size() % TRijndael::BlockSize;
    QByteArray head(EncodedFileHeader, EncodedFileHeaderLength);
    head.append(reinterpret_cast<const char*>(pool.iv()), KeyPool::IvSize);
    head.append(keyText.value());
    head.append(QByteArray(filling, ' '));
    OPENSSL_cleanse(keyText.value().data(), size_t(keyText.value().size()));
    if (auto written = sink(head); !written) return written;

    BlockChain chain(aes, pool.iv(), sink);
    for (const QString& line : lines) {
        if (auto added = chain.add(line.toUtf8()); !added) return added;
        if (auto added = chain.add("\r\n"); !added) return added;
    }
    auto finished = chain.finish();
    aes.Burn();
    return finished;
}

ErrorOr<QByteArray> encodeLinesToBytes(const QStringList& lines, const QByteArray& publicKeyText, KeyPool& pool) {
    QByteArray bytes;
    auto encoded = encodeLines(lines, publicKeyText, pool, [&bytes](QByteArrayView data) {
        bytes.append(data);
        return ErrorOr<void>();
    });
    if (!encoded) return ErrorOr<QByteArray>::failure(encoded.error());
    return bytes;
}

ErrorOr<void> EncodeStrings(const QStringList& lines, const QString& fileName, const QByteArray& publicKeyText,
                            KeyPool& pool) {
    AtomicFileWriter file;
    bool opened = false;
    // The file is opened only once the key has loaded, so a bad key leaves no trace.
    auto encoded = encodeLines(lines, publicKeyText, pool, [&](QByteArrayView data) {
        if (!opened) {
            if (auto created = file.open(fileName); !created) return created;
            opened = true;
        }
        return file.write(data);
    });
    // The writer is open by now, because a successful encodeLines always sends the header.
    if (!encoded) return encoded;
    return file.commit();
}
