#pragma once
// The private half of a results key, for the station's owner and the tools, never for the
// test computer: generates key pairs, reads and writes them as PEM (the form the openssl
// command line reads), gives the public key text the station is configured with, and
// opens the key block of an encoded result file.

#include "results/erroror.h"
#include "results/openssl.h"

#include <QByteArray>
#include <QString>

class RsaPrivateKey {
public:
    // A new 1024-bit pair with the public exponent 65537.
    static ErrorOr<RsaPrivateKey> generate();
    static ErrorOr<RsaPrivateKey> fromPem(const QByteArray& pem);
    static ErrorOr<RsaPrivateKey> fromPemFile(const QString& path);

    ErrorOr<QByteArray> toPem() const;

    // "<exponent>:<modulus>" in the 64-symbol text encoding: 178 characters for the
    // exponent 65537.
    ErrorOr<QByteArray> publicKeyString() const;

    // The symmetric key (TRSA::SymKeyBytes) inside the 171-character key text of a file.
    // Fails when the text does not decode or the block was not made for this key.
    ErrorOr<QByteArray> DecryptKey(const QByteArray& keyText) const;

private:
    explicit RsaPrivateKey(PkeyHandle key) : key_(std::move(key)) {}
    PkeyHandle key_;
};
