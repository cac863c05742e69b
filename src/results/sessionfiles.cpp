#include "results/sessionfiles.h"

#include "results/atomicfile.h"
#include "results/encodedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

constexpr char kUnsavedFolder[] = "unsaved-results";

// A new folder under `base` for one session; a second session ending in the same second
// gets a numbered sibling. Empty when `base` cannot take a folder.
QString makeSessionFolder(const QString& base, const QDateTime& now) {
    if (!QDir().mkpath(base)) return {};
    const QString stem = QStringLiteral("session-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir dir(base);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        if (dir.exists(name)) continue;
        if (!dir.mkdir(name)) return {};
        return dir.filePath(name);
    }
    return {};
}

}  // namespace

SessionFiles::SessionFiles(QString dataDir, QByteArray publicKeyText, QStringList fallbackFolders)
    : dataDir_(std::move(dataDir)),
      publicKeyText_(std::move(publicKeyText)),
      fallbackFolders_(fallbackFolders.isEmpty() ? defaultFallbackFolders() : std::move(fallbackFolders)) {}

QStringList SessionFiles::defaultFallbackFolders() {
    QStringList folders;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!appData.isEmpty()) folders << QDir(appData).filePath(QLatin1String(kUnsavedFolder));
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("tessivolta")
                                                                      : QCoreApplication::applicationName().toLower();
    folders << QDir(QDir::tempPath()).filePath(app + QLatin1Char('-') + QLatin1String(kUnsavedFolder));
    return folders;
}

bool SessionFiles::save(const QString& name, const QStringList& lines, KeyPool& pool) {
    File file;
    file.name = name;
    ErrorOr<QByteArray> encoded = encodeLinesToBytes(lines, publicKeyText_, pool);
    if (!encoded) {
        errors_ << QStringLiteral("%1 could not be encrypted: %2").arg(name, encoded.error());
        file.unencoded = lines;
        files_.push_back(std::move(file));
        return false;
    }
    file.encoded = std::move(encoded).value();
    const QString path = QDir(dataDir_).filePath(name);
    const ErrorOr<void> written = writeFileAtomically(path, file.encoded);
    if (written) {
        file.savedPath = path;
    } else {
        errors_ << written.error();
    }
    files_.push_back(std::move(file));
    return written.ok();
}

bool SessionFiles::allSaved() const {
    for (const File& f : files_)
        if (f.savedPath.isEmpty()) return false;
    return true;
}

QString SessionFiles::keepUnsaved(const QDateTime& now) {
    if (!fallbackFolder_.isEmpty()) return fallbackFolder_;
    bool encodedButUnsaved = false;
    for (const File& f : files_) encodedButUnsaved = encodedButUnsaved || (!f.encoded.isEmpty() && f.savedPath.isEmpty());
    if (!encodedButUnsaved) return {};
    for (const QString& base : fallbackFolders_) {
        const QString folder = makeSessionFolder(base, now);
        if (folder.isEmpty()) {
            errors_ << QStringLiteral("Cannot create a folder in \"%1\"").arg(base);
            continue;
        }
        // The files of a session stay together: those already in the data folder are
        // copied too, so the folder holds a whole session.
        QStringList written;
        bool ok = true;
        for (const File& f : files_) {
            if (f.encoded.isEmpty()) continue;
            const QString path = QDir(folder).filePath(f.name);
            const ErrorOr<void> result = writeFileAtomically(path, f.encoded);
            if (!result) {
                errors_ << result.error();
                ok = false;
                break;
            }
            written << path;
        }
        if (!ok) {
            for (const QString& path : written) QFile::remove(path);
            QDir().rmdir(folder);
            continue;
        }
        for (File& f : files_)
            if (!f.encoded.isEmpty()) f.savedPath = QDir(folder).filePath(f.name);
        fallbackFolder_ = folder;
        return folder;
    }
    return {};
}

QString SessionFiles::operatorReport() const {
    QStringList text;
    text << QStringLiteral("The results of this session could not be saved in the data folder.");
    text << errors_;
    bool unencoded = false;
    for (const File& f : files_) unencoded = unencoded || f.encoded.isEmpty();
    if (!fallbackFolder_.isEmpty()) {
        text << QStringLiteral("The encrypted results were saved in \"%1\" instead.").arg(fallbackFolder_);
    } else {
        text << QStringLiteral("No folder could take them: the encrypted results are kept in memory only.");
    }
    if (unencoded) text << QStringLiteral("What could not be encrypted was not written anywhere.");
    return text.join(QLatin1Char('\n'));
}
