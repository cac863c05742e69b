// The station's results key setting: none, the word demo, a key text that loads, and the
// texts that do not, each with the message the station shows.

#include "results/demokey.h"
#include "results/privatekey.h"
#include "results/resultskey.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultsKey, TheSettingNamesTheKeyOrSaysWhatIsWrong) {
    ErrorOr<RsaPrivateKey> own = RsaPrivateKey::generate();
    ASSERT_TRUE(own.ok());
    const QByteArray ownText = own.value().publicKeyString().value();
    const struct {
        QString setting;
        QByteArray key;      // expected key text; empty: refused
        QString inMessage;   // part of the refusal
    } cases[] = {
        {QString(), {}, QStringLiteral("No results key is set (setting results/public_key)")},
        {QStringLiteral("   "), {}, QStringLiteral("tessivolta-tool keygen")},
        {QStringLiteral("demo"), DemonstrationPublicKeyText, {}},
        {QStringLiteral(" demo "), DemonstrationPublicKeyText, {}},
        {QStringLiteral("Demo"), {}, QStringLiteral("Public key not valid")},
        {QString::fromLatin1(ownText), ownText, {}},
        {QString::fromLatin1(ownText.left(100)), {}, QStringLiteral("Public key has incorrect length")},
        {QStringLiteral("++2++E=abc"), {}, QStringLiteral("Public key not valid")},
    };
    for (const auto& c : cases) {
        const ErrorOr<QByteArray> key = resultsKeyFromSetting(c.setting);
        EXPECT_EQ(key.ok(), !c.key.isEmpty()) << c.setting.toStdString();
        if (key.ok()) {
            EXPECT_EQ(key.value(), c.key);
        } else {
            EXPECT_TRUE(key.error().contains(c.inMessage)) << key.error().toStdString();
            EXPECT_TRUE(key.error().contains(QStringLiteral("results/public_key"))) << key.error().toStdString();
        }
    }
    EXPECT_TRUE(isDemonstrationKey(DemonstrationPublicKeyText));
    EXPECT_FALSE(isDemonstrationKey(ownText));
}

}  // namespace
