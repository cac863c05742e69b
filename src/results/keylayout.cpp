/*
 * Converts between key-text word fields and big-endian bytes by reversing the order of whole
 * 4-byte groups, and reverses little-endian byte order.
 */
#include "results/keylayout.h"

#include <algorithm>

QByteArray wordFieldToBigEndian(const QByteArray& field) {
    QByteArray padded = field;
    while (padded.size() % 4 != 0) padded.append('\0');
    QByteArray bigEndian;
    bigEndian.reserve(padded.size());
    // Example: bytes 1 to 6 pad to 1 2 3 4 5 6 0 0 and come out as 5 6 0 0 1 2 3 4.
    for (qsizetype group = padded.size() / 4 - 1; group >= 0; --group) bigEndian.append(padded.mid(group * 4, 4));
    return bigEndian;
}

QByteArray bigEndianToWordField(const QByteArray& bigEndian) {
    // Reversing the order of whole words is its own inverse.
    return wordFieldToBigEndian(bigEndian);
}

QByteArray reversedBytes(const QByteArray& bytes) {
    QByteArray reversed = bytes;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}
