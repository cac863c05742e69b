#pragma once
// How big numbers are laid out in key texts and key blocks.
//
// Key text fields: groups of 4 bytes, each group one 32-bit word with its first byte most
// significant, the first group the least significant word. Key blocks: the number as
// little-endian bytes (32 words, least significant first, each least significant byte
// first). OpenSSL wants big-endian bytes; these convert between the three.

#include <QByteArray>

// Field bytes of a key text to big-endian bytes. A last group of fewer than 4 bytes holds
// the high bytes of the most significant word (its missing low bytes count as zero).
QByteArray wordFieldToBigEndian(const QByteArray& field);

// Big-endian bytes (a multiple of 4 long) to the field bytes of a key text.
QByteArray bigEndianToWordField(const QByteArray& bigEndian);

// Little-endian bytes to big-endian and back: the byte order reversed.
QByteArray reversedBytes(const QByteArray& bytes);
