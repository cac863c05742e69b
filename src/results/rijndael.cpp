/*
 * Encrypts or decrypts single AES blocks through OpenSSL's EVP interface. InitialiseByte builds an
 * ECB context with padding off, for one direction only, and EncBlock and DecBlock each pass one
 * BlockSize block through it. Any chaining between blocks is left to the callers.
 */
#include "results/rijndael.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

const EVP_CIPHER* blockCipher(TRijndael::KeySize size) {
    switch (size) {
    case TRijndael::Small128: return EVP_aes_128_ecb();
    case TRijndael::Med192: return EVP_aes_192_ecb();
    case TRijndael::Large256: return EVP_aes_256_ecb();
    }
    // A key size outside the three cases gives no cipher, so the set-up fails.
    return nullptr;
}

}  // namespace

ErrorOr<void> TRijndael::InitialiseByte(const std::uint8_t* key, KeySize keySize, bool forDecryption) {
    // Wiping first means a failed set-up leaves no earlier key usable, and the failure path wipes
    // again.
    Burn();
    context_.reset(EVP_CIPHER_CTX_new());
    const EVP_CIPHER* cipher = blockCipher(keySize);
    if (!context_ || !cipher || EVP_CipherInit_ex(context_.get(), cipher, nullptr, key, nullptr, forDecryption ? 0 : 1) != 1 ||
        EVP_CIPHER_CTX_set_padding(context_.get(), 0) != 1) {
        Burn();
        return ErrorOr<void>::failure(lastOpensslError());
    }
    decrypting_ = forDecryption;
    return {};
}

ErrorOr<void> TRijndael::EncBlock(const std::uint8_t* in, std::uint8_t* out) { return block(in, out, false); }

ErrorOr<void> TRijndael::DecBlock(const std::uint8_t* in, std::uint8_t* out) { return block(in, out, true); }

ErrorOr<void> TRijndael::block(const std::uint8_t* in, std::uint8_t* out, bool decrypting) {
    // The context works in one direction only: a call in the other direction is an error, not a
    // silent mis-cipher.
    if (!context_ || decrypting != decrypting_)
        return ErrorOr<void>::failure(QStringLiteral("AES key not set for %1").arg(decrypting ? "decrypting" : "encrypting"));
    std::uint8_t result[BlockSize];
    int length = 0;
    if (EVP_CipherUpdate(context_.get(), result, &length, in, BlockSize) != 1 || length != BlockSize)
        return ErrorOr<void>::failure(lastOpensslError());
    std::memcpy(out, result, BlockSize);
    // The stack copy of the result is wiped once it has been copied out.
    OPENSSL_cleanse(result, sizeof result);
    return {};
}
