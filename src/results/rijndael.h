#pragma once
// TRijndael: the AES block cipher of result files, one 16-byte block at a time. The CBC
// chaining is done by the caller, so text can be encoded as it arrives, line by line.

#include "results/erroror.h"
#include "results/openssl.h"

#include <cstdint>

class TRijndael {
public:
    enum KeySize { Small128 = 16, Med192 = 24, Large256 = 32 };
    static constexpr int BlockSize = 16;

    TRijndael() = default;
    ~TRijndael() { Burn(); }
    TRijndael(const TRijndael&) = delete;
    TRijndael& operator=(const TRijndael&) = delete;

    // Set the key (`keySize` bytes at `key`) for encrypting or for decrypting blocks.
    ErrorOr<void> InitialiseByte(const std::uint8_t* key, KeySize keySize, bool forDecryption = false);

    // One block in, one block out (in and out may be the same buffer).
    ErrorOr<void> EncBlock(const std::uint8_t* in, std::uint8_t* out);
    ErrorOr<void> DecBlock(const std::uint8_t* in, std::uint8_t* out);

    // Drop the key schedule (OpenSSL wipes it as the context is freed).
    void Burn() { context_.reset(); }

private:
    ErrorOr<void> block(const std::uint8_t* in, std::uint8_t* out, bool decrypting);

    CipherCtxHandle context_;
    bool decrypting_ = false;
};
