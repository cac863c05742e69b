/*
 * Turns the results/public_key setting into key text that is known to load. resultsKeyFromSetting
 * maps the demonstration word to the built-in key text and otherwise takes the setting as Latin-1;
 * resultsKeyProblem then refuses blank text and text that TRSA cannot load. The messages name the
 * setting and the key-making command.
 */
#include "results/resultskey.h"

#include "results/demokey.h"
#include "results/rsa.h"

namespace {

QString noKeyMessage() {
    return QStringLiteral(
        "No results key is set (setting %1), so no session can be opened: results would be readable by anyone. "
        "Make a key with \"tessivolta-tool keygen\" and put the lines it prints into station.ini; "
        "\"%2=%3\" in its [results] section names the demonstration key, for tests and demonstrations only.")
        .arg(QLatin1String(ResultsKeySetting), QLatin1String(ResultsKeyName), QLatin1String(DemonstrationKeyWord));
}

}  // namespace

QString resultsKeyProblem(const QByteArray& keyText) {
    // Text that is only whitespace counts as no key.
    if (keyText.trimmed().isEmpty()) return noKeyMessage();
    TRSA rsa;
    // The key is loaded into a TRSA made just for the check; only whether it loads matters.
    if (auto loaded = rsa.PutPublicKeyString(keyText); !loaded)
        return QStringLiteral("The results key in station.ini (setting %1) cannot be used: %2. "
                              "Put there what \"tessivolta-tool keygen\" prints.")
            .arg(QLatin1String(ResultsKeySetting), loaded.error());
    return {};
}

ErrorOr<QByteArray> resultsKeyFromSetting(const QString& setting) {
    const QString trimmed = setting.trimmed();
    // The word must match exactly once trimmed, case included; any other text is taken as a key.
    const QByteArray text = trimmed == QLatin1String(DemonstrationKeyWord) ? QByteArray(DemonstrationPublicKeyText)
                                                                           : trimmed.toLatin1();
    if (const QString problem = resultsKeyProblem(text); !problem.isEmpty())
        return ErrorOr<QByteArray>::failure(problem);
    return text;
}

// Surrounding whitespace is ignored, so the setting's text still matches.
bool isDemonstrationKey(const QByteArray& keyText) { return keyText.trimmed() == DemonstrationPublicKeyText; }

QString demonstrationKeyNotice() {
    return QStringLiteral("Results key: the DEMONSTRATION key (%1=%2). Anyone can read these results: "
                          "for tests and demonstrations only.")
        .arg(QLatin1String(ResultsKeySetting), QLatin1String(DemonstrationKeyWord));
}
