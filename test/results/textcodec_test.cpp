/*
 * Checks the text codec that turns bytes into a symbol text and back. Each three bytes become four
 * symbols, and a short final group is padded with zero bytes whose symbols are left out. Decoding
 * rejects any character outside the alphabet with one fixed message.
 */
#include "results/textcodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, EncodesThreeBytesToFourSymbolsAndLeavesOutTheSymbolOfAnAddedByte) {
    const struct {
        QByteArray bytes;
        QByteArray text;
    } cases[] = {
        {"abc", "MK7X"},  // symbol values 24, 22, 9, 35
        {"ab", "MK6"},    // a zero byte added, its last symbol left out
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeString(c.bytes), c.text) << c.bytes.toStdString();
        EXPECT_EQ(DecodeString(c.text).value(), c.bytes) << c.text.toStdString();
    }
}

// Lengths 0 to 130 cover every remainder mod 3. As the cases show, 2 bytes give 3 symbols, 3 give
// 4, and 128 give 171, which is 4 × 128 / 3 rounded up.
TEST(TextCodec, EveryLengthRoundTripsAndAKeyBlockTakes171Symbols) {
    QByteArray bytes;
    for (int length = 0; length <= 130; ++length) {
        const QByteArray text = EncodeString(bytes);
        EXPECT_EQ(text.size(), encodedLength(length));
        const ErrorOr<QByteArray> back = DecodeString(text);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value(), bytes) << "length " << length;
        bytes.append(char(255 - length * 7));
    }
    EXPECT_EQ(encodedLength(128), 171);
}

TEST(TextCodec, CharactersOutsideTheAlphabetAreRejected) {
    for (const QByteArray& text : {QByteArray("MK7X="), QByteArray("MK/X"), QByteArray("M K7"), QByteArray("MK\xc3\xa9")}) {
        const ErrorOr<QByteArray> decoded = DecodeString(text);
        ASSERT_FALSE(decoded.ok()) << text.toStdString();
        EXPECT_EQ(decoded.error(), "Error converting from Base64 - invalid character");
    }
}
