/*
 * Turns the station's public key text into an OpenSSL RSA public key and wraps a symmetric key
 * with it. PutPublicKeyString splits the text at its first colon, decodes both fields, converts
 * them with wordFieldToBigEndian and builds the key through rsaPublicKey, recording every outcome
 * in status_. EncryptKey needs that loaded key: it lays the symmetric key into a 128-byte
 * little-endian block, reverses it for OpenSSL, applies raw RSA and reverses the result back
 * before EncodeString. PutPublicKeyString calls Burn first, so a failed load leaves no earlier key
 * usable.
 */
#include "results/rsa.h"

#include "results/keylayout.h"
#include "results/textcodec.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace {

const QString notValid = QStringLiteral("Public key not valid");
const QString incorrectLength = QStringLiteral("Public key has incorrect length");

struct ParamBldFree { void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); } };
struct ParamFree { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };

// Builds the key from modulus and exponent bytes through an OSSL_PARAM list and returns null on
// any failure; the handles free the bignums, builder, parameters and context on every path.
PkeyHandle rsaPublicKey(const QByteArray& modulusBigEndian, const QByteArray& exponentBigEndian) {
    BignumHandle n(BN_bin2bn(reinterpret_cast<const unsigned char*>(modulusBigEndian.constData()),
                             int(modulusBigEndian.size()), nullptr));
    BignumHandle e(BN_bin2bn(reinterpret_cast<const unsigned char*>(exponentBigEndian.constData()),
                             int(exponentBigEndian.size()), nullptr));
    std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
    if (!n || !e || !builder) return nullptr;
    // A key that would leave the AES key readable or unrecoverable is no key.
    if (BN_is_zero(e.get()) || BN_is_one(e.get()) || !BN_is_odd(n.get())) return nullptr;
    if (!OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        return nullptr;
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    PkeyCtxHandle ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0) return nullptr;
    EVP_PKEY* key = nullptr;
    // EVP_PKEY_PUBLIC_KEY selects only n and e, so no private parts are expected in the
    // parameters.
    if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) return nullptr;
    return PkeyHandle(key);
}

}  // namespace

ErrorOr<void> TRSA::PutPublicKeyString(const QByteArray& text) {
    Burn();
    auto fail = [this](const QString& error) {
        status_ = error;
        return ErrorOr<void>::failure(error);
    };
    // The modulus field is everything after the first colon.
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) return fail(notValid);
    const ErrorOr<QByteArray> exponent = DecodeString(text.left(colon));
    const ErrorOr<QByteArray> modulus = DecodeString(text.mid(colon + 1));
    if (!exponent || !modulus) return fail(notValid);
    // The key block's top byte is zero; a modulus whose top byte is zero too could be
    // smaller than the block, and the AES key would not come back out.
    if (exponent.value().size() > KeyBytes || modulus.value().size() != KeyBytes ||
        wordFieldToBigEndian(modulus.value()).at(0) == 0)
        return fail(incorrectLength);
    // The same big-endian form whose top byte was just checked is what OpenSSL receives as n.
    key_ = rsaPublicKey(wordFieldToBigEndian(modulus.value()), wordFieldToBigEndian(exponent.value()));
    if (!key_) return fail(notValid);
    status_ = QStringLiteral("Public key loaded OK");
    return {};
}

ErrorOr<QByteArray> TRSA::EncryptKey(const std::uint8_t* symmetricKey) {
    if (!key_) {
        status_ = QStringLiteral("Public key not loaded");
        return ErrorOr<QByteArray>::failure(status_);
    }
    // Layout of the 128-byte block: bytes 0 to 23 hold the symmetric key, bytes 24 to 126 random
    // filler, byte 127 zero. RAND_bytes fills bytes 0 to 126, byte 127 is zeroed, then the key
    // overwrites the start.
    unsigned char block[KeyBytes];
    if (RAND_bytes(block, KeyBytes - 1) != 1) return ErrorOr<QByteArray>::failure(lastOpensslError());
    block[KeyBytes - 1] = 0;
    std::copy(symmetricKey, symmetricKey + SymKeyBytes, block);

    // The block is a little-endian number; OpenSSL reads and writes big-endian.
    unsigned char bigEndian[KeyBytes];
    // Reversing makes the zero byte 127 the most significant byte, so the number stays below a
    // modulus whose top byte is non-zero; the little-endian copy is wiped at once.
    std::reverse_copy(block, block + KeyBytes, bigEndian);
    OPENSSL_cleanse(block, sizeof block);

    unsigned char cipher[KeyBytes];
    size_t cipherLength = sizeof cipher;
    PkeyCtxHandle ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    // With RSA_NO_PADDING the input must be exactly the modulus length, here 128 bytes, which the
    // load guarantees.
    const bool encrypted = ctx && EVP_PKEY_encrypt_init(ctx.get()) > 0 &&
                           EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) > 0 &&
                           EVP_PKEY_encrypt(ctx.get(), cipher, &cipherLength, bigEndian, KeyBytes) > 0;
    OPENSSL_cleanse(bigEndian, sizeof bigEndian);
    // Any result length other than 128 is treated as a failure, so the encoded text always comes
    // from a full block.
    if (!encrypted || cipherLength != KeyBytes) return ErrorOr<QByteArray>::failure(lastOpensslError());

    unsigned char littleEndian[KeyBytes];
    // The ciphertext goes back to little-endian so it has the same byte order as the block it came
    // from.
    std::reverse_copy(cipher, cipher + KeyBytes, littleEndian);
    return EncodeString(QByteArray(reinterpret_cast<const char*>(littleEndian), KeyBytes));
}

void TRSA::Burn() {
    // Resetting the handle frees the key; status_ returns to the not-loaded text that EncryptKey
    // reports.
    key_.reset();
    status_ = QStringLiteral("Public key not loaded");
}
