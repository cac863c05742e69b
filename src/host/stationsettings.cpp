#include "stationsettings.h"

#include <QFileInfo>
#include <QSettings>

StationSettings StationSettings::load(const QString& file, QString& error) {
    StationSettings s;
    if (file.isEmpty() || !QFileInfo::exists(file)) return s;
    QSettings ini(file, QSettings::IniFormat);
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
    s.controlPort = ini.value(QStringLiteral("control/port"), s.controlPort).toInt(&portIsNumber);
    if (!portIsNumber) s.controlPort = -1;  // not a port: the link says so when it is to start
    s.controlSecret = ini.value(QStringLiteral("control/secret"), s.controlSecret).toString();
    s.packageFolder = ini.value(QStringLiteral("package/folder"), s.packageFolder).toString();
    s.powerOffCommand = ini.value(QStringLiteral("platform/poweroff_command")).toString();
    s.calibrationCommand = ini.value(QStringLiteral("platform/calibration_command")).toString();
    return s;
}
