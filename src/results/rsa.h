#pragma once
// TRSA: the public half of the results key. It loads the station's public key text and
// encrypts the AES key of a result file into the key block that only the holder of the
// private key can open (raw RSA on a 128-byte little-endian block). The program never
// holds the private key.

#include "results/erroror.h"
#include "results/openssl.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TRSA {
public:
    static constexpr int KeyBytes = 128;     // 1024-bit key
    static constexpr int SymKeyBytes = 24;   // 192-bit symmetric key
    static constexpr int KeyTextLength = 171;
    static constexpr int PublicKeyTextLength = 178;

    TRSA() = default;
    ~TRSA() { Burn(); }
    TRSA(const TRSA&) = delete;
    TRSA& operator=(const TRSA&) = delete;

    // "<exponent>:<modulus>", both in the 64-symbol text encoding. Errors:
    // "Public key not valid" (no ":", a field that does not decode, or a key that cannot
    // encrypt: exponent 0 or 1, even modulus) and "Public key has incorrect length"
    // (exponent over 128 bytes, modulus not a full 128-byte number).
    ErrorOr<void> PutPublicKeyString(const QByteArray& text);

    // The 171-character key text of a block holding `symmetricKey` (SymKeyBytes long) in
    // its first bytes, random bytes after it and a zero top byte.
    ErrorOr<QByteArray> EncryptKey(const std::uint8_t* symmetricKey);

    // "Public key loaded OK", "Public key not loaded", or the last load error.
    const QString& status() const { return status_; }

    // Forget the loaded key.
    void Burn();

private:
    PkeyHandle key_;
    QString status_ = QStringLiteral("Public key not loaded");
};
