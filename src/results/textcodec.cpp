/*
 * Converts bytes to and from a 64-symbol text in which each symbol carries six bits.
 * EncodeString() walks the bytes three at a time, with `previous` holding the bits the last symbol
 * could not take. DecodeString() runs in reverse, with an accumulator and a lookup table built at
 * compile time.
 */
#include "results/textcodec.h"

#include <array>

namespace {

constexpr char alphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Every byte outside the alphabet maps to -1; only the 64 symbols before the string's terminator
// get values.
constexpr std::array<int, 256> symbolValues() {
    std::array<int, 256> values{};
    for (int& v : values) v = -1;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}

constexpr auto valueOf = symbolValues();

}  // namespace

QByteArray EncodeString(const QByteArray& bytes) {
    QByteArray input = bytes;
    // Only one zero byte is ever added. With a remainder of 1, the last group stops after two
    // symbols before case 2 is reached, so 1 byte gives 2 symbols. With a remainder of 2, the
    // added byte lets case 2 run and its last symbol is skipped, so 128 bytes give 43 × 4 − 1 =
    // 171.
    const bool byteAdded = input.size() % 3 != 0;
    if (byteAdded) input.append('\0');

    QByteArray text;
    text.reserve(encodedLength(bytes.size()));
    unsigned previous = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const unsigned b = static_cast<unsigned char>(input[i]);
        switch (i % 3) {
        case 0:
            text.append(alphabet[b >> 2]);
            break;
        case 1:
            text.append(alphabet[((previous & 3) << 4) | (b >> 4)]);
            break;
        case 2:
            text.append(alphabet[((previous & 15) << 2) | (b >> 6)]);
            if (!(byteAdded && i == input.size() - 1)) text.append(alphabet[b & 63]);
            break;
        }
        previous = b;
    }
    return text;
}

ErrorOr<QByteArray> DecodeString(const QByteArray& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 3 / 4);
    unsigned accumulator = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int v = valueOf[static_cast<unsigned char>(text[i])];
        if (v < 0) return ErrorOr<QByteArray>::failure("Error converting from Base64 - invalid character");
        const unsigned value = static_cast<unsigned>(v);
        // A final group of three symbols gives two bytes (171 symbols: 42 × 3 + 2 = 128). A lone
        // final symbol adds none, and leftover low bits are dropped unchecked.
        switch (i % 4) {
        case 0:
            accumulator = value << 2;
            break;
        case 1:
            bytes.append(static_cast<char>(accumulator | (value >> 4)));
            accumulator = (value << 4) & 255;
            break;
        case 2:
            bytes.append(static_cast<char>(accumulator | (value >> 2)));
            accumulator = (value << 6) & 255;
            break;
        case 3:
            bytes.append(static_cast<char>(accumulator | value));
            accumulator = 0;
            break;
        }
    }
    return bytes;
}

// Agrees with EncodeString(): (128 × 4 + 2) / 3 = 171, and (1 × 4 + 2) / 3 = 2.
int encodedLength(int byteCount) { return (byteCount * 4 + 2) / 3; }
