#pragma once
// The station's own settings (an INI file): upload server, results key, operator password,
// control link, platform commands and the questionnaire's address. A missing file or key
// gives the built-in default.

#include <QString>
#include <QStringList>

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
    // The protected link: the station's certificate and its private key (PEM files). Both
    // empty: the plain link.
    QString controlCertificate;
    QString controlCertificateKey;
    QString packageFolder;  // empty: packages/ in the data folder
    QString powerOffCommand;
    QString calibrationCommand;
    QString questionnaireAddress;  // empty: the battery's own address

    // The first setting the station cannot run with, named with its section and key and
    // said plainly; empty when there is none. An operator password must be typable on the
    // password form's on-screen keyboard (letters and spaces); a questionnaire address must
    // be a web address.
    QString problem() const;

    // The secrets the file sets, in words ("the FTP password"): what no other user of the
    // computer should read.
    QStringList secretsInFile;

    // Reads `file`; a file that does not exist leaves every default. A file that exists but
    // cannot be read or parsed fills `error`.
    static StationSettings load(const QString& file, QString& error);

    // What the log and the operator are told at start when `file` holds a secret and other
    // users of the computer can read it; empty when all is well.
    QString exposureNotice(const QString& file) const;
};
