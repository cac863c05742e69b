#pragma once
// The sealed session package (".pmbe"): a package (".pmb", see package.h) encrypted for the
// station's results key, the form in which a package leaves the station by upload. Only the
// holder of the private key can open it, and any change, reordering or cut is found.
//
//   "ZMK PACKAGE 01\r\n" | key text (171 characters) | 5 spaces |
//   chunks: length (4 bytes, big-endian) | GCM tag (16) | ciphertext (length bytes)
//
// The AES-192 key is fresh for each package and wrapped for the public key as the results
// files wrap theirs. The package's bytes are cut into chunks of at most 64 KiB, each sealed
// with AES-GCM; a chunk's nonce is its index (8 bytes, big-endian, then 4 zero bytes), and
// its index, length and whether it is the last chunk are authenticated with it (13 bytes:
// index, length, then 1 for the last chunk, else 0). A package cut at a chunk boundary
// therefore fails as surely as one cut inside a chunk. An empty package is one empty chunk.
// Sealing and opening read and write one chunk at a time: a large package needs no large
// memory.

#include "results/erroror.h"
#include "results/package.h"
#include "results/privatekey.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace package {

inline constexpr char SealedHeader[] = "ZMK PACKAGE 01\r\n";
inline constexpr char SealedSuffix[] = ".pmbe";

// Seals everything `plain` holds into `out` for `publicKeyText`.
ErrorOr<void> seal(QIODevice& plain, QIODevice& out, const QByteArray& publicKeyText);
// Seals the package at `packagePath` into a new file `sealedPath` (whole or not at all).
ErrorOr<void> sealFile(const QString& packagePath, const QString& sealedPath, const QByteArray& publicKeyText);

// Opens a sealed package into `plain`. Fails for a file that is no sealed package, one made
// for another key, and one that is damaged or cut short (saying at which chunk); what was
// written to `plain` before the failure must then not be trusted.
ErrorOr<void> unseal(QIODevice& sealed, QIODevice& plain, const RsaPrivateKey& key);

// Whether the file begins as a sealed package does.
bool isSealed(const QString& path);

// The records of a package, plain or sealed; a sealed one needs `key` (null: an error
// saying so). A plain package cut short gives its whole records and says where it ends; a
// sealed one is authenticated, so it opens whole or not at all.
ErrorOr<Contents> readAny(const QString& path, const RsaPrivateKey* key);

}  // namespace package
