#pragma once
// The encoded result file ("results.pmtxt", "testlog.txt"):
//
//   "ZMK ENCODED 02\r\n" | IV (16 bytes) | key text (171 characters) | 1..16 spaces |
//   AES-192-CBC of the lines, each followed by CR LF, the last block filled with spaces.
//
// There is no length field: the text ends at the last CR LF before the filling spaces.
// Encoding streams the lines block by block and never holds the whole text.

#include "results/erroror.h"
#include "results/keypool.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <functional>

inline constexpr char EncodedFileHeader[] = "ZMK ENCODED 02\r\n";
inline constexpr int EncodedFileHeaderLength = 16;

// Where encoded bytes go as they are produced.
using EncodedSink = std::function<ErrorOr<void>(QByteArrayView)>;

// Encode `lines` (as UTF-8) with the AES key and IV of `pool` (filled first if it never
// was) and the public key text; nothing reaches `sink` if the key does not load.
ErrorOr<void> encodeLines(const QStringList& lines, const QByteArray& publicKeyText, KeyPool& pool,
                          const EncodedSink& sink);

// The whole encoded file in memory.
ErrorOr<QByteArray> encodeLinesToBytes(const QStringList& lines, const QByteArray& publicKeyText, KeyPool& pool);

// Write the encoded file whole or not at all; on failure an older file stays as it was.
ErrorOr<void> EncodeStrings(const QStringList& lines, const QString& fileName, const QByteArray& publicKeyText,
                            KeyPool& pool);
