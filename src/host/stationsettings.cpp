/*
 * Reads the station's INI file into a StationSettings, then checks it and words the notice about
 * the secrets it holds. Each key is read with the field's current value as its default, so a key
 * the file lacks leaves the built-in value. problem() and exposureNotice() are asked of the loaded
 * settings afterwards.
 */
#include "stationsettings.h"

#include "engine/infoscreens.h"
#include "results/privacy.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <utility>

StationSettings StationSettings::load(const QString& file, QString& error) {
    StationSettings s;
    // An empty path or a file that does not exist is not an error: every default is returned and
    // `error` is left untouched.
    if (file.isEmpty() || !QFileInfo::exists(file)) return s;
    QSettings ini(file, QSettings::IniFormat);
    // Only a file QSettings cannot access or parse fills `error`, and the settings then keep all
    // their defaults.
    if (ini.status() != QSettings::NoError) {
        error = QStringLiteral("the station settings %1 cannot be read").arg(file);
        return s;
    }
    s.uploadHost = ini.value(QStringLiteral("upload/host"), s.uploadHost).toString();
    s.uploadPort = ini.value(QStringLiteral("upload/port"), s.uploadPort).toInt();
    s.uploadUser = ini.value(QStringLiteral("upload/user"), s.uploadUser).toString();
    s.uploadPassword = ini.value(QStringLiteral("upload/password"), s.uploadPassword).toString();
    s.uploadTls = ini.value(QStringLiteral("upload/tls"), s.uploadTls).toString();
    s.uploadCaFile = ini.value(QStringLiteral("upload/ca_file"), s.uploadCaFile).toString();
    s.uploadRetryMinutes = ini.value(QStringLiteral("upload/retry_minutes"), s.uploadRetryMinutes).toInt();
    s.publicKey = ini.value(QStringLiteral("results/public_key"), s.publicKey).toString();
    s.operatorPassword = ini.value(QStringLiteral("operator/password"), s.operatorPassword).toString();
    s.controlListen = ini.value(QStringLiteral("control/listen"), s.controlListen).toBool();
    s.controlAddress = ini.value(QStringLiteral("control/address"), s.controlAddress).toString();
    bool portIsNumber = false;
    // A value that is not a number makes toInt give 0 with the flag false, so "abc" would
    // otherwise look like port 0. A missing key converts the default 6099 cleanly.
    s.controlPort = ini.value(QStringLiteral("control/port"), s.controlPort).toInt(&portIsNumber);
    if (!portIsNumber) s.controlPort = -1;  // not a port: the link says so when it is to start
    s.controlSecret = ini.value(QStringLiteral("control/secret"), s.controlSecret).toString();
    // These keys have no default: a missing key reads as an empty string, which means the plain
    // link.
    s.controlCertificate = ini.value(QStringLiteral("control/certificate")).toString();
    s.controlCertificateKey = ini.value(QStringLiteral("control/certificate_key")).toString();
    s.packageFolder = ini.value(QStringLiteral("package/folder"), s.packageFolder).toString();
    s.powerOffCommand = ini.value(QStringLiteral("platform/poweroff_command")).toString();
    s.calibrationCommand = ini.value(QStringLiteral("platform/calibration_command")).toString();
    // Each key is read without a default, so only a non-empty value set in the file itself is
    // listed. A built-in default, such as the operator password, is never counted as a secret in
    // the file.
    for (const auto& [key, secret] : {std::pair{"upload/password", "the FTP password"},
                                      std::pair{"control/secret", "the control-link secret"},
                                      std::pair{"operator/password", "the operator password"}})
        if (!ini.value(QLatin1String(key)).toString().isEmpty()) s.secretsInFile << QLatin1String(secret);
    // Surrounding spaces are dropped, so an address of only spaces counts as empty and the
    // battery's own address is used.
    s.questionnaireAddress = ini.value(QStringLiteral("questionnaire/address")).toString().trimmed();
    return s;
}

QString StationSettings::problem() const {
    // The password form's keyboard has the letters A to Z and a space bar; what is typed is
    // compared in capitals, so letters of either case can be typed.
    static const QRegularExpression typable(QStringLiteral("^[A-Za-z ]+$"));
    // The pattern needs at least one character, so an empty password is a problem too; "AB C"
    // passes, "AB1" does not.
    if (!typable.match(operatorPassword).hasMatch())
        return QStringLiteral("[operator] password= must be letters A to Z and spaces, which the password form's "
                              "on-screen keyboard can type (the password is not shown here)");
    if (!questionnaireAddress.isEmpty()) {
        // The address checker's own text is kept and prefixed with the section and key.
        if (const QString p = TQWebQFrame::addressProblem(questionnaireAddress); !p.isEmpty())
            return QStringLiteral("[questionnaire] address=: %1").arg(p);
    }
    return {};
}

QString StationSettings::exposureNotice(const QString& file) const {
    return privacy::settingsFileNotice(file, secretsInFile);
}
