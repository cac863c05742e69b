#pragma once
// What a supervised session leaves behind when it ends: the results list as "results.pmtxt"
// and the session log as "testlog.txt", each encoded for the station's public key and
// written whole or not at all into the data folder.
//
// Every file is encoded in memory before it goes to disk, so a file the data folder cannot
// take is never lost: the session's encoded files then go together into a fresh folder under
// the first fallback folder that takes them, and if none does they stay in memory (with the
// object) for the upload and the operator. Plain text never reaches the disk. A fallback
// folder is private to the station's user (0700, a real folder, never a link someone
// planted) and always an absolute path.

#include "results/erroror.h"
#include "results/keypool.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class SessionFiles {
public:
    static constexpr char ResultsFileName[] = "results.pmtxt";
    static constexpr char LogFileName[] = "testlog.txt";

    // One file of the session.
    struct File {
        QString name;         // "results.pmtxt" or "testlog.txt"
        QByteArray encoded;   // the whole encoded file; empty if it could not be encoded
        QStringList unencoded;  // the lines, kept in memory only, when encoding failed
        QString savedPath;    // where the encoded file is on disk; empty while it is not
    };

    // `fallbackFolders` are tried in order when the data folder fails; empty: the defaults.
    // An empty `dataDir`: the data folder takes none of the session's files (its plain names
    // still hold an earlier session's), and they go to the fallback folders.
    SessionFiles(QString dataDir, QByteArray publicKeyText, QStringList fallbackFolders = {});

    // Where the encoded files of a session go when the data folder cannot take them: the
    // station's application-data folder, then the system's temporary folder.
    static QStringList defaultFallbackFolders();

    // Encode `lines` with the pool's key and IV and write them as `name` in the data folder.
    // False when the file could not be encoded or written; errors() says why.
    bool save(const QString& name, const QStringList& lines, KeyPool& pool);

    // When any file was not saved in the data folder: write every encoded file of the session
    // into a new folder (named after `now`) under the first fallback folder that takes them
    // all. Returns that folder, or an empty text when the files stay in memory only.
    QString keepUnsaved(const QDateTime& now);

    bool allSaved() const;
    const std::vector<File>& files() const { return files_; }
    const QStringList& errors() const { return errors_; }
    // The folder keepUnsaved() used; empty if none.
    const QString& fallbackFolder() const { return fallbackFolder_; }
    // What the operator is told when not everything was saved in the data folder.
    QString operatorReport() const;

private:
    QString dataDir_;
    QByteArray publicKeyText_;
    QStringList fallbackFolders_;
    std::vector<File> files_;
    QStringList errors_;
    QString fallbackFolder_;
};
