#pragma once
// The station's own settings (an INI file): upload server, results key, operator password,
// control link and platform commands. A missing file or key gives the built-in default.

#include <QString>

struct StationSettings {
    QString uploadHost;
    int uploadPort = 21;
    QString uploadUser;
    QString uploadPassword;
    QString uploadTls = QStringLiteral("try");  // required | try | off
    QString uploadCaFile;                        // empty: the system's certificate authorities
    int uploadRetryMinutes = 5;                  // between tries of a queued upload
    QString publicKey;  // empty: none; "demo": the demonstration key (tests and demonstrations only)
    QString operatorPassword = QStringLiteral("JXD");
    bool controlListen = false;
    QString controlAddress = QStringLiteral("0.0.0.0");
    int controlPort = 6099;
    QString controlSecret;
    QString packageFolder;  // empty: packages/ in the data folder
    QString powerOffCommand;
    QString calibrationCommand;

    // Reads `file`; a file that does not exist leaves every default. A file that exists but
    // cannot be read or parsed fills `error`.
    static StationSettings load(const QString& file, QString& error);
};
