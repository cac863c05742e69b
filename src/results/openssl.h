#pragma once
// Owning handles for the OpenSSL objects the results code uses, and the text of the
// library's last error.

#include <QString>
#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>

struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct PkeyCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct CipherCtxFree { void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); } };
struct BignumFree { void operator()(BIGNUM* p) const { BN_clear_free(p); } };

using PkeyHandle = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxHandle = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtxHandle = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using BignumHandle = std::unique_ptr<BIGNUM, BignumFree>;

// The oldest queued OpenSSL error as text (and the queue cleared), or "unknown error".
QString lastOpensslError();
