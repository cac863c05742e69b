/*
 * Holds an RSA private key of exactly TRSA::KeyBytes * 8 bits in an OpenSSL EVP_PKEY, which it
 * gets from generation or from PEM text. toPem and publicKeyString export it, the latter as the
 * exponent and the modulus in the station's text encoding. DecryptKey reverses a little-endian key
 * block, applies raw RSA and reads the symmetric key from the low end of the result. Buffers that
 * held key material are wiped with OPENSSL_cleanse whether or not the call succeeded.
 */
#include "results/privatekey.h"

#include "results/keylayout.h"
#include "results/rsa.h"
#include "results/textcodec.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
using BioHandle = std::unique_ptr<BIO, BioFree>;

ErrorOr<RsaPrivateKey> failure(const QString& text) { return ErrorOr<RsaPrivateKey>::failure(text); }

// Returns the parameter as minimal big-endian bytes with no leading zeros: the exponent 65537
// gives the three bytes 01 00 01.
ErrorOr<QByteArray> bigEndianParameter(EVP_PKEY* key, const char* name) {
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return ErrorOr<QByteArray>::failure(lastOpensslError());
    BignumHandle number(raw);
    QByteArray bytes(BN_num_bytes(number.get()), '\0');
    BN_bn2bin(number.get(), reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

}  // namespace

ErrorOr<RsaPrivateKey> RsaPrivateKey::generate() {
    PkeyHandle key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(TRSA::KeyBytes * 8)));
    if (!key) return failure(QStringLiteral("Cannot generate an RSA key: %1").arg(lastOpensslError()));
    return RsaPrivateKey(std::move(key));
}

ErrorOr<RsaPrivateKey> RsaPrivateKey::fromPem(const QByteArray& pem) {
    BioHandle bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    // A BIO that could not be made leaves the key null, so it is reported like unparsable text.
    PkeyHandle key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) return failure(QStringLiteral("Not a PEM private key: %1").arg(lastOpensslError()));
    // Only RSA keys of exactly the station's size are accepted; a valid RSA key of any other size
    // is refused.
    if (!EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) != TRSA::KeyBytes * 8)
        return failure(QStringLiteral("The private key is not a 1024-bit RSA key"));
    return RsaPrivateKey(std::move(key));
}

ErrorOr<RsaPrivateKey> RsaPrivateKey::fromPemFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Cannot read private key file \"%1\": %2").arg(path, file.errorString()));
    QByteArray pem = file.readAll();
    ErrorOr<RsaPrivateKey> key = fromPem(pem);
    // The PEM text is wiped before the result is checked, so it is cleared on failure as well.
    OPENSSL_cleanse(pem.data(), size_t(pem.size()));
    if (!key) return failure(QStringLiteral("%1: %2").arg(path, key.error()));
    return key;
}

ErrorOr<QByteArray> RsaPrivateKey::toPem() const {
    BioHandle bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return ErrorOr<QByteArray>::failure(lastOpensslError());
    char* data = nullptr;
    // The data pointer points into the BIO's own buffer: a copy is taken, and the buffer is wiped
    // before the BIO frees it.
    const long length = BIO_get_mem_data(bio.get(), &data);
    QByteArray pem(data, length);
    OPENSSL_cleanse(data, size_t(length));
    return pem;
}

ErrorOr<QByteArray> RsaPrivateKey::publicKeyString() const {
    ErrorOr<QByteArray> modulus = bigEndianParameter(key_.get(), OSSL_PKEY_PARAM_RSA_N);
    ErrorOr<QByteArray> exponent = bigEndianParameter(key_.get(), OSSL_PKEY_PARAM_RSA_E);
    // Both parameters are fetched first; when both fail, the modulus error is the one reported.
    if (!modulus) return modulus;
    if (!exponent) return exponent;
    QByteArray e = exponent.value();
    while (e.size() % 4 != 0) e.prepend('\0');
    return EncodeString(bigEndianToWordField(e)) + ':' + EncodeString(bigEndianToWordField(modulus.value()));
}

ErrorOr<QByteArray> RsaPrivateKey::DecryptKey(const QByteArray& keyText) const {
    const ErrorOr<QByteArray> block = DecodeString(keyText);
    if (!block) return block;
    // The decoded block must be exactly one modulus long, otherwise it is refused before any RSA
    // is done.
    if (block.value().size() != TRSA::KeyBytes)
        return ErrorOr<QByteArray>::failure(QStringLiteral("The key block has %1 bytes, not %2")
                                                .arg(block.value().size())
                                                .arg(TRSA::KeyBytes));
    // The block is stored little-endian, and OpenSSL takes big-endian input.
    const QByteArray cipher = reversedBytes(block.value());
    QByteArray plain(TRSA::KeyBytes, '\0');
    size_t plainLength = size_t(plain.size());
    PkeyCtxHandle ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    // With no padding the decryption is raw RSA, and its result is the whole modulus-sized number;
    // each step runs only if the one before it succeeded.
    const bool decrypted =
        ctx && EVP_PKEY_decrypt_init(ctx.get()) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) > 0 &&
        EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                         reinterpret_cast<const unsigned char*>(cipher.constData()), size_t(cipher.size())) > 0;
    // The block is little-endian with a zero top byte: its big-endian first byte is zero.
    const bool madeForThisKey = decrypted && plainLength == size_t(TRSA::KeyBytes) && plain.at(0) == 0;
    QByteArray symmetricKey;
    if (madeForThisKey) {
        symmetricKey.resize(TRSA::SymKeyBytes);
        // The symmetric key is the low end of the little-endian block, so it is read backward from
        // the end of the big-endian result: plain[KeyBytes-1], then plain[KeyBytes-2], and so on.
        for (int i = 0; i < TRSA::SymKeyBytes; ++i) symmetricKey[i] = plain.at(TRSA::KeyBytes - 1 - i);
    }
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!madeForThisKey) {
        lastOpensslError();  // drop what a failed decryption queued
        return ErrorOr<QByteArray>::failure(QStringLiteral("The key block does not open with this private key"));
    }
    return symmetricKey;
}
