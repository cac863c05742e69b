/*
 * Makes every folder and file the station creates private to its user, whatever the umask, and
 * checks at start whether an existing data folder or settings file lets others in. makeFolders
 * walks up from the target to the first folder that exists, then creates the missing ones from the
 * top down through makeOneFolder, which runs mkdir and then chmod. openForWriting opens a file and
 * then resets its permissions, so a file that already existed loses others' access too. The notice
 * functions stat the path and return an empty text when nothing is open to others; forbidCoreDumps
 * gathers its failures into one sentence.
 */
#include "results/privacy.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace privacy {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Takes the permission and special bits as four zero-padded octal digits, so a directory with mode
// 040755 gives "0755".
QString octal(mode_t mode) { return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0')); }

// mkdir() takes the umask off the mode; chmod() does not, so the folder ends up exactly 0700
// (and usable by its owner) whatever the umask.
ErrorOr<void> makeOneFolder(const QString& path, bool mayExist) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), FolderMode) != 0) {
        const int error = errno;
        // An existing path counts as made only when the caller allows it and it is a folder, so a
        // folder that appeared after makeFolders' walk is accepted, while a file in its place is
        // still an error.
        if (mayExist && error == EEXIST && QFileInfo(path).isDir()) return {};
        return ErrorOr<void>::failure(QStringLiteral("Cannot create the folder \"%1\": %2").arg(path, systemError(error)));
    }
    if (::chmod(name.constData(), FolderMode) != 0)
        return ErrorOr<void>::failure(
            QStringLiteral("Cannot make the folder \"%1\" private: %2").arg(path, systemError(errno)));
    return {};
}

}  // namespace

ErrorOr<void> makeFolders(const QString& path) {
    // An empty name is refused before it is turned into an absolute path.
    if (path.isEmpty()) return ErrorOr<void>::failure(QStringLiteral("Cannot create a folder without a name"));
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Collects the missing folders from the innermost outward and prepends each one, so the list
    // runs top-down: for "/a/b/c" with only "/a" present, it becomes ["/a/b", "/a/b/c"].
    while (!QFileInfo(folder).isDir()) {
        if (QFileInfo::exists(folder))
            return ErrorOr<void>::failure(QStringLiteral("Cannot create the folder \"%1\": a file is in the way").arg(folder));
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        // The root is its own parent, so the walk stops there even when nothing above the target
        // exists.
        if (parent == folder) break;
        folder = parent;
    }
    // Parents are made before children; the first failure stops the loop, and the folders already
    // made stay.
    for (const QString& f : missing)
        if (auto made = makeOneFolder(f, true); !made) return made;
    return {};
}

// Unlike makeFolders, anything already at the path, a folder included, is an error.
ErrorOr<void> makeNewFolder(const QString& path) { return makeOneFolder(path, false); }

ErrorOr<void> openForWriting(QFile& file, QIODevice::OpenMode mode) {
    if (!file.open(mode, FilePermissions))
        return ErrorOr<void>::failure(QStringLiteral("Cannot write \"%1\": %2").arg(file.fileName(), file.errorString()));
    // A file that was there keeps its mode through open(); the station's own does not keep
    // anyone else's access.
    if (!file.setPermissions(FilePermissions)) {
        // The error text is read before close(), and the file is left closed, so the caller never
        // holds a file that others can still read.
        const QString error = file.errorString();
        file.close();
        return ErrorOr<void>::failure(QStringLiteral("Cannot make \"%1\" private: %2").arg(file.fileName(), error));
    }
    return {};
}

QString dataFolderNotice(const QString& dataDir) {
    // Reading lists the names (subject IDs among them); entering opens any file others may read.
    struct stat st;
    // Mask 055 is group and others read plus execute; a path that cannot be stat'ed gives no
    // notice.
    if (::stat(QFile::encodeName(dataDir).constData(), &st) != 0 || (st.st_mode & 055) == 0) return {};
    return QStringLiteral("Other users of this computer can list or enter the data folder \"%1\" (mode %2), which "
                          "holds the subjects' results, recordings and debriefings. To keep it to the station's "
                          "user: chmod 700 \"%1\"")
        .arg(QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath()), octal(st.st_mode));
}

QString settingsFileNotice(const QString& path, const QStringList& secrets) {
    struct stat st;
    // Mask 044 is group or others read; no secrets, or a file that cannot be stat'ed, means no
    // notice.
    if (secrets.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || (st.st_mode & 044) == 0) return {};
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString what = secrets.first();
    // Joins the names as "a", "a and b", or "a, b and c".
    for (qsizetype i = 1; i < secrets.size(); ++i)
        what += (i + 1 == secrets.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + secrets[i];
    return QStringLiteral("The station settings \"%1\" hold %2, and other users of this computer can read them "
                          "(mode %3). To keep them to the station's user: chmod 600 \"%1\"")
        .arg(file, what, octal(st.st_mode));
}

QString forbidCoreDumps() {
    QStringList failed;
    // Both steps are always attempted, and each failure is recorded on its own; a dumpable flag of
    // 0 also stops other processes of the same user from attaching to this one.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        failed << QStringLiteral("the dumpable flag stays on (%1)").arg(systemError(errno));
    const struct rlimit none {0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0)
        failed << QStringLiteral("the core size limit stays as it was (%1)").arg(systemError(errno));
    if (failed.isEmpty()) return {};
    return QStringLiteral("Core dumps could not be turned off: ") + failed.join(QStringLiteral("; ")) + QLatin1Char('.');
}

}  // namespace privacy
