#pragma once
// The 64-symbol text encoding of key material in result files and station settings: the
// XXencode character set "+-0-9A-Za-z", three bytes to four symbols, no padding symbols.
// A byte count that is not a multiple of three is completed with one zero byte, and a
// symbol that would carry only that byte is left out, so 128 bytes give 171 symbols.

#include "results/erroror.h"

#include <QByteArray>

QByteArray EncodeString(const QByteArray& bytes);

// Fails with "Error converting from Base64 - invalid character" on any character outside
// the alphabet.
ErrorOr<QByteArray> DecodeString(const QByteArray& text);

// Symbols needed for `byteCount` bytes: 4 per 3 bytes, rounded up.
int encodedLength(int byteCount);
