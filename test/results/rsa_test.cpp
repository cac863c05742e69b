/*
 * Exercises TRSA, which loads a public key text, reports the last load result through status(),
 * and encrypts a symmetric key into a key block, together with RsaPrivateKey, which generates
 * pairs, opens key blocks and converts to and from PEM. A rejected key text returns the same error
 * string that status() reports afterwards. EncryptKey needs a loaded key, and Burn() puts TRSA
 * back to the not-loaded state. The demonstration pair is checked to belong together.
 */
#include "demokeys.h"
#include "results/demokey.h"
#include "results/keylayout.h"
#include "results/rsa.h"
#include "results/textcodec.h"

#include <gtest/gtest.h>

namespace {

const QByteArray demoText(DemonstrationPublicKeyText);

// The modulus is the encoded field after the first colon; the exponent comes before it.
QByteArray demoModulusField() { return DecodeString(demoText.mid(demoText.indexOf(':') + 1)).value(); }

}  // namespace

TEST(PublicKey, TheDemonstrationKeyLoads) {
    ASSERT_EQ(demoText.size(), TRSA::PublicKeyTextLength);
    TRSA rsa;
    EXPECT_EQ(rsa.status(), "Public key not loaded");
    ASSERT_TRUE(rsa.PutPublicKeyString(demoText).ok());
    EXPECT_EQ(rsa.status(), "Public key loaded OK");
}

TEST(PublicKey, BadKeyTextsAreRejectedWithTheirError) {
    QByteArray topByteZero = demoModulusField();
    topByteZero[TRSA::KeyBytes - 4] = 0;  // the most significant word comes last, high byte first
    // An exponent field whose value is one, which the loader refuses as not valid.
    const QByteArray exponentOne = EncodeString(QByteArray("\0\0\0\1", 4));
    const QByteArray modulus = EncodeString(demoModulusField());

    const struct {
        const char* what;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"no colon", QByteArray(demoText).replace(':', ""), "Public key not valid"},
        {"invalid character", QByteArray(demoText).replace(10, 1, "="), "Public key not valid"},
        {"exponent of 129 bytes", QByteArray(172, '-') + ':' + modulus, "Public key has incorrect length"},
        {"modulus of 127 bytes", demoText.left(demoText.size() - 1), "Public key has incorrect length"},
        {"modulus of 129 bytes", demoText + "AB", "Public key has incorrect length"},
        {"modulus below 2^1016", "++2++E:" + EncodeString(topByteZero), "Public key has incorrect length"},
        {"exponent 1", exponentOne + ':' + modulus, "Public key not valid"},
        {"empty exponent", ':' + modulus, "Public key not valid"},
    };
    // Each case gets a fresh TRSA, so no earlier load leaves a status behind.
    for (const auto& c : cases) {
        TRSA rsa;
        const ErrorOr<void> loaded = rsa.PutPublicKeyString(c.text);
        ASSERT_FALSE(loaded.ok()) << c.what;
        EXPECT_EQ(loaded.error(), c.error) << c.what;
        EXPECT_EQ(rsa.status(), c.error) << c.what;
    }
}

TEST(PublicKey, EncryptingWithoutAKeyFails) {
    TRSA rsa;
    const std::uint8_t key[TRSA::SymKeyBytes] = {};
    ErrorOr<QByteArray> block = rsa.EncryptKey(key);
    ASSERT_FALSE(block.ok());
    EXPECT_EQ(block.error(), "Public key not loaded");

    // After a successful load, Burn() returns TRSA to the same error as a TRSA that never had a
    // key.
    ASSERT_TRUE(rsa.PutPublicKeyString(demoText).ok());
    rsa.Burn();
    EXPECT_EQ(rsa.EncryptKey(key).error(), "Public key not loaded");
}

TEST(KeyBlock, OpensWithThePrivateKeyOnly) {
    std::uint8_t key[TRSA::SymKeyBytes];
    // The bytes are distinct, so a shifted or reordered key cannot pass the comparison.
    for (int i = 0; i < TRSA::SymKeyBytes; ++i) key[i] = std::uint8_t(0xA0 + i);
    TRSA rsa;
    ASSERT_TRUE(rsa.PutPublicKeyString(demoText).ok());
    const ErrorOr<QByteArray> first = rsa.EncryptKey(key);
    const ErrorOr<QByteArray> second = rsa.EncryptKey(key);
    ASSERT_TRUE(first.ok() && second.ok());
    // The block is text of KeyTextLength characters.
    EXPECT_EQ(first.value().size(), TRSA::KeyTextLength);
    EXPECT_NE(first.value(), second.value()) << "the block is filled with fresh random bytes";

    const RsaPrivateKey demo = demoPrivateKey();
    for (const QByteArray& text : {first.value(), second.value()}) {
        const ErrorOr<QByteArray> opened = demo.DecryptKey(text);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        EXPECT_EQ(opened.value(), QByteArray(reinterpret_cast<const char*>(key), TRSA::SymKeyBytes));
    }

    const ErrorOr<RsaPrivateKey> other = RsaPrivateKey::generate();
    ASSERT_TRUE(other.ok());
    // A different pair fails with a specific message rather than returning wrong bytes.
    EXPECT_EQ(other.value().DecryptKey(first.value()).error(), "The key block does not open with this private key");
}

TEST(KeyPair, GeneratedKeysGiveALoadablePublicTextAndSurvivePem) {
    const ErrorOr<RsaPrivateKey> key = RsaPrivateKey::generate();
    ASSERT_TRUE(key.ok());
    const ErrorOr<QByteArray> text = key.value().publicKeyString();
    ASSERT_TRUE(text.ok());
    // The generated public text has exactly the length that TRSA requires.
    EXPECT_EQ(text.value().size(), TRSA::PublicKeyTextLength);
    TRSA rsa;
    EXPECT_TRUE(rsa.PutPublicKeyString(text.value()).ok());

    // Round-tripping through PEM must keep the key: the public text comes out the same.
    const ErrorOr<RsaPrivateKey> reread = RsaPrivateKey::fromPem(key.value().toPem().value());
    ASSERT_TRUE(reread.ok()) << reread.error().toStdString();
    EXPECT_EQ(reread.value().publicKeyString().value(), text.value());

    // The committed demonstration pair belongs together.
    EXPECT_EQ(demoPrivateKey().publicKeyString().value(), demoText);
}

TEST(KeyPair, ReadingSomethingElseAsAPrivateKeyFails) {
    EXPECT_FALSE(RsaPrivateKey::fromPem("not a key").ok());
    const ErrorOr<RsaPrivateKey> missing = RsaPrivateKey::fromPemFile("/nonexistent/key.pem");
    ASSERT_FALSE(missing.ok());
    // The error names the file path.
    EXPECT_TRUE(missing.error().contains("/nonexistent/key.pem"));
}
