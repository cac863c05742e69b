/*
 * Holds one session's encoded files and puts them on disk. save encodes each file's lines in
 * memory first, then writes it atomically into the data folder, recording either its path or the
 * error; a file that cannot be encoded keeps its plain lines in memory only. keepUnsaved runs
 * after the saves: if any encoded file lacks a path, it copies every encoded file into a new
 * private session folder under the first fallback base that takes them all, and later calls return
 * that folder. operatorReport summarises errors_ and where the files ended up.
 */
#include "results/sessionfiles.h"

#include "results/atomicfile.h"
#include "results/encodedfile.h"
#include "results/privacy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kUnsavedFolder[] = "unsaved-results";

// `path` as a folder only this user can enter: created 0700 if it is missing; an existing
// one must be a real folder (not a symbolic link someone planted) owned by this user, and
// loses any access others had.
ErrorOr<void> ensurePrivateFolder(const QString& path) {
    // mkdir with 0700 either creates the folder or finds one existing; lstat, unlike stat, sees a
    // symbolic link as a link, so a link or another user's folder is refused.
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return ErrorOr<void>::failure(QStringLiteral("Cannot create the folder \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return ErrorOr<void>::failure(
            QStringLiteral("The folder \"%1\" is not a private folder of this station (a link, or someone else's)").arg(path));
    // 077 selects the group and other bits; a mode of 0755 has 055 set and is changed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return ErrorOr<void>::failure(QStringLiteral("Cannot make the folder \"%1\" private").arg(path));
    return {};
}

// A new private folder under `base` for one session; a second session ending in the same
// second gets a numbered sibling.
ErrorOr<QString> makeSessionFolder(const QString& base, const QDateTime& now) {
    if (!QDir::isAbsolutePath(base))
        return ErrorOr<QString>::failure(QStringLiteral("The folder \"%1\" is not an absolute path").arg(base));
    // The parent chain is made by privacy::makeFolders; only base itself is checked as private
    // here.
    const QString parent = QFileInfo(base).absolutePath();
    if (auto made = privacy::makeFolders(parent); !made) return ErrorOr<QString>::failure(made.error());
    if (auto made = ensurePrivateFolder(base); !made) return ErrorOr<QString>::failure(made.error());
    // The stem is "session-" plus the time to the second; the loop tries the stem, then stem-2,
    // stem-3 and so on up to stem-999.
    const QString stem = QStringLiteral("session-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir dir(base);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        // mkdir fails with EEXIST on a name already taken, so two sessions cannot claim one
        // folder; any other error ends the search.
        if (::mkdir(QFile::encodeName(dir.filePath(name)).constData(), 0700) == 0) return dir.filePath(name);
        if (errno != EEXIST) break;
    }
    return ErrorOr<QString>::failure(QStringLiteral("Cannot create a folder in \"%1\"").arg(base));
}

}  // namespace

SessionFiles::SessionFiles(QString dataDir, QByteArray publicKeyText, QStringList fallbackFolders)
    : dataDir_(std::move(dataDir)),
      publicKeyText_(std::move(publicKeyText)),
      fallbackFolders_(fallbackFolders.isEmpty() ? defaultFallbackFolders() : std::move(fallbackFolders)) {}

QStringList SessionFiles::defaultFallbackFolders() {
    QStringList folders;
    // Never a folder relative to wherever the program was started.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // writableLocation can return an empty text, which would be relative, so that entry is then
    // left out.
    if (QDir::isAbsolutePath(appData)) folders << QDir(appData).filePath(QLatin1String(kUnsavedFolder));
    // Without an application name the temporary entry is "tessivolta-unsaved-results"; otherwise
    // the name is lowercased first.
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("tessivolta")
                                                                      : QCoreApplication::applicationName().toLower();
    folders << QDir(QDir::tempPath()).filePath(app + QLatin1Char('-') + QLatin1String(kUnsavedFolder));
    return folders;
}

// Each call appends exactly one File, whether encoding fails, writing fails or both succeed, so
// files_ has one entry per call.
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
    const ErrorOr<void> written =
        dataDir_.isEmpty() ? ErrorOr<void>::failure(QStringLiteral("%1 is not written in the data folder").arg(name))
                           : writeFileAtomically(path, file.encoded);
    if (written) {
        file.savedPath = path;
    } else {
        errors_ << written.error();
    }
    files_.push_back(std::move(file));
    return written.ok();
}

// True when there are no files; a file that could not be encoded has no savedPath and makes this
// false.
bool SessionFiles::allSaved() const {
    for (const File& f : files_)
        if (f.savedPath.isEmpty()) return false;
    return true;
}

QString SessionFiles::keepUnsaved(const QDateTime& now) {
    // Once a folder is chosen, later calls return it without writing again.
    if (!fallbackFolder_.isEmpty()) return fallbackFolder_;
    bool encodedButUnsaved = false;
    // Only an encoded but unsaved file calls for a fallback; files that failed encoding are never
    // written.
    for (const File& f : files_) encodedButUnsaved = encodedButUnsaved || (!f.encoded.isEmpty() && f.savedPath.isEmpty());
    if (!encodedButUnsaved) return {};
    for (const QString& base : fallbackFolders_) {
        const ErrorOr<QString> made = makeSessionFolder(base, now);
        if (!made) {
            errors_ << made.error();
            continue;
        }
        const QString folder = made.value();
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
        // After a failed write, the files written so far and the folder are removed and the next
        // base is tried; rmdir succeeds only on an empty folder.
        if (!ok) {
            for (const QString& path : written) QFile::remove(path);
            QDir().rmdir(folder);
            continue;
        }
        // Every encoded file now points at its fallback copy, including files already saved in the
        // data folder.
        for (File& f : files_)
            if (!f.encoded.isEmpty()) f.savedPath = QDir(folder).filePath(f.name);
        fallbackFolder_ = folder;
        return folder;
    }
    return {};
}

// The text is a fixed first line, then errors_ in order, then where the encrypted files went, then
// a note if any file was never encoded.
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
