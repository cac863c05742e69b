/*
 * Keeps one data folder's sessions apart through small marker files: which session was opened
 * last, which owns the plain results and log files, and which is still unsaved. openSession moves
 * an earlier session's recordings into a numbered recordings folder, and prepareSessionFiles
 * renames an earlier session's results and log files with the owner's name and a running number,
 * so neither is written over. Markers are written atomically, and the opened marker may carry a
 * note after a NUL byte saying the files were saved or naming the session's journal.
 * unsavedSessionSources reads these markers back to say where an unsaved session's data lies.
 */
#include "sessionfolder.h"

#include "results/atomicfile.h"
#include "results/package.h"
#include "results/sessionfiles.h"
#include "results/sessionjournal.h"
#include "results/subjectname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any marker; a larger file is damaged, and only its start is read.
constexpr qint64 kLongestMarker = 4096;
// Running numbers tried for a kept name before giving up.
constexpr int kMostRunningNumbers = 10000;
// The name given to kept files and folders when no marker names their session.
constexpr char kUnknownSession[] = "earlier";

QString systemError(int error) { return QString::fromLocal8Bit(strerror(error)); }

// `base` and a running number from the second on: "x", "x (2)", "x (3)" ...
QString numbered(const QString& base, int n) { return n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n); }

// Moves `from` to `to` unless `to` exists. 0, EEXIST when `to` is taken, or the error.
int moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    // link fails with EEXIST when the target exists, so a kept file is never replaced. The old
    // name is removed only after the new one exists: moving a.wav to dir/a.wav links, unlinks
    // a.wav and returns 0.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // A file system without hard links: look first, then rename.
    struct stat st;
    // lstat does not follow links, so even a dangling symbolic link at the target counts as taken.
    if (::lstat(t.constData(), &st) == 0) return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

// The plain files directly in `dir`, by their names in lower case: one listing of the folder,
// however many names are looked up.
QHash<QString, QString> filesByLowerCaseName(const QString& dir) {
    QHash<QString, QString> files;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d) return files;
    while (const dirent* e = ::readdir(d)) {
        // Entries reported as DT_UNKNOWN are kept rather than checked further.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        const QString name = QFile::decodeName(e->d_name);
        // Names differing only in case share a key; the one read later wins.
        files.insert(name.toLower(), name);
    }
    ::closedir(d);
    return files;
}

bool hasBytes(const QString& path, const QByteArray& bytes) {
    // An empty placeholder matches no file, so every present file counts as a real recording.
    if (bytes.isEmpty()) return false;
    QFile f(path);
    // The sizes are compared first, so a file of another length is never opened or read.
    return f.size() == bytes.size() && f.open(QIODevice::ReadOnly) && f.readAll() == bytes;
}

}  // namespace

SessionFolder::SessionFolder(QString dataDir) : dataDir_(std::move(dataDir)) {}

QString SessionFolder::path(const char* name) const { return QDir(dataDir_).filePath(QLatin1String(name)); }

// Only the last dash splits: "A-B-C" becomes subjectFileName("A-B") + "-" + subjectFileName("C").
// With no dash, or a dash only at the start, the whole marker goes through one call.
QString SessionFolder::fileNameOf(const QString& marker) {
    const qsizetype dash = marker.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0) return subjectFileName(marker);
    return subjectFileName(marker.left(dash)) + QLatin1Char('-') + subjectFileName(marker.mid(dash + 1));
}

QString SessionFolder::readMarker(const char* name, QString* more) const {
    QFile f(path(name));
    // A missing or unreadable marker gives an empty string, which callers take as no session.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // At most kLongestMarker bytes are read, so a damaged large file costs no more than its start.
    const QByteArray text = f.read(kLongestMarker);
    // A subject ID may hold a line break, never a NUL: the note follows one.
    const qsizetype end = text.indexOf('\0');
    // For "ID\0saved" the marker is "ID" and the note is "saved"; with no NUL the note is emptied.
    if (more) *more = end < 0 ? QString() : QString::fromUtf8(text.mid(end + 1));
    // Trailing CR and LF are dropped, so a marker written with a line end equals one without.
    QString marker = QString::fromUtf8(end < 0 ? text : text.left(end));
    while (marker.endsWith(QLatin1Char('\n')) || marker.endsWith(QLatin1Char('\r'))) marker.chop(1);
    return marker;
}

namespace {
// The notes after the NUL in the opened marker: "journal " followed by the journal's file name, or
// "saved".
constexpr char kJournalNote[] = "journal ";
constexpr char kSavedNote[] = "saved";
}  // namespace

void SessionFolder::noteJournal(const QString& marker, const QString& journalPath) {
    // Only the journal's file name is stored; keptJournal looks it up in the data folder.
    writeFileAtomically(path(OpenedMarker), marker.toUtf8() + '\0' + kJournalNote + QFileInfo(journalPath).fileName().toUtf8());
}

void SessionFolder::noteFilesWritten(const QString& marker) {
    writeFileAtomically(path(OpenedMarker), marker.toUtf8() + '\0' + kSavedNote);
}

QString SessionFolder::keptJournal(const QString& openName) const {
    const QDir data(dataDir_);
    // A journal still under its open name is returned first.
    if (QFileInfo::exists(data.filePath(openName))) return data.filePath(openName);
    // Kept as "<name>.pmj", or numbered "<name>-2.pmj" ... when that was taken: the last one.
    const QString stem = openName.endsWith(QLatin1String(OpenJournalSuffix))
                             ? openName.chopped(qsizetype(std::strlen(OpenJournalSuffix)))
                             : QFileInfo(openName).completeBaseName();
    QString kept;
    // Every number up to 99 is tried without stopping at a gap, and the highest that exists wins:
    // with name.pmj and name-3.pmj present, name-3.pmj.
    for (int n = 1; n < 100; ++n) {
        const QString candidate = data.filePath((n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n)) + QLatin1String(JournalSuffix));
        if (QFileInfo::exists(candidate)) kept = candidate;
    }
    return kept;
}

QString SessionFolder::keptRecordings(const QString& marker) const {
    const QString base = QStringLiteral("recordings-") + fileNameOf(marker);
    QString kept;
    for (int n = 1; n <= kMostRunningNumbers; ++n) {
        const QString candidate = QDir(dataDir_).filePath(numbered(base, n));
        // The search stops at the first missing number: with "recordings-X" and "recordings-X (2)"
        // but no "(3)", the "(2)" folder is returned.
        if (!QFileInfo(candidate).isDir()) break;
        kept = candidate;
    }
    return kept;
}

package::Sources SessionFolder::unsavedSessionSources() const {
    const QString unsaved = unsavedSession();
    package::Sources sources{dataDir_, true, QString(), dataDir_};
    QString openedNote;
    const QString opened = readMarker(OpenedMarker, &openedNote);
    const bool ownerMatches = readMarker(FilesOwnerMarker) == unsaved;
    if (opened.isEmpty()) {
        // A data folder from before "opened.txt": only the owner marker tells.
        sources.plainFilesOwn = ownerMatches;
        return sources;
    }
    const bool openedLast = opened == unsaved;
    // The plain files belong to the unsaved session only if it was opened last, owns them, and its
    // files were noted as saved.
    sources.plainFilesOwn = openedLast && ownerMatches && openedNote == QLatin1String(kSavedNote);
    if (sources.plainFilesOwn) return sources;
    // Otherwise the journal named in the note is used, only for the session opened last.
    if (openedLast && openedNote.startsWith(QLatin1String(kJournalNote)))
        sources.journal = keptJournal(openedNote.mid(qsizetype(std::strlen(kJournalNote))));
    // A session not opened last is looked for in the last numbered recordings folder made under
    // its name, where openSession moves an earlier session's recordings.
    if (!openedLast) sources.recordingsDir = keptRecordings(unsaved);
    return sources;
}

QString SessionFolder::unsavedSession() const { return readMarker(UnsavedMarker); }

void SessionFolder::markUnsaved(const QString& marker) { writeFileAtomically(path(UnsavedMarker), marker.toUtf8()); }

// With the marker gone, unsavedSession reads empty.
void SessionFolder::markSaved() { QFile::remove(path(UnsavedMarker)); }

QString SessionFolder::recordingsOwner() const {
    // A data folder from before "opened.txt": the unsaved session is the one opened last.
    for (const char* marker : {OpenedMarker, UnsavedMarker, FilesOwnerMarker})
        if (const QString owner = readMarker(marker); !owner.isEmpty()) return owner;
    // Reached when all three markers are missing or empty.
    return QLatin1String(kUnknownSession);
}

QStringList SessionFolder::openSession(const QString& marker, const QByteArray& placeholder) {
    QStringList notes;
    const QDir data(dataDir_);
    // One listing serves every lookup; names in the transmission list are matched against it
    // case-insensitively.
    const QHash<QString, QString> present = filesByLowerCaseName(dataDir_);
    QStringList answers;
    for (const QString& listed : package::transmissionList()) {
        // Only the list's .wav names are recordings; a file still equal to the placeholder bytes
        // holds no earlier recording and is left to be written over.
        if (!listed.endsWith(QLatin1String(".wav"))) continue;
        const QString name = present.value(listed.toLower());
        if (!name.isEmpty() && !hasBytes(data.filePath(name), placeholder)) answers << name;
    }
    if (!answers.isEmpty()) {
        const QString base = QStringLiteral("recordings-") + fileNameOf(recordingsOwner());
        QString folder;
        int error = 0;
        // mkdir fails with EEXIST on a taken number and the next is tried; any other error ends
        // the search, keeping its code for the note.
        for (int n = 1; n <= kMostRunningNumbers && folder.isEmpty(); ++n) {
            const QString candidate = data.filePath(numbered(base, n));
            // Made for the station's user alone, as every folder holding a subject's data.
            if (::mkdir(QFile::encodeName(candidate).constData(), 0700) == 0)
                folder = candidate;
            else if ((error = errno) != EEXIST)
                break;
        }
        if (folder.isEmpty()) {
            notes << QStringLiteral("The earlier session's recordings could not be kept: no folder \"%1\" can be made (%2); they stay "
                                    "in the data folder and this session's recording steps write over them.")
                         .arg(data.filePath(base), systemError(error));
        } else {
            int kept = 0;
            // A file that fails to move stays in the data folder and gets a note; kept counts only
            // the moved ones.
            for (const QString& name : answers) {
                if (const int e = moveWithoutReplacing(data.filePath(name), QDir(folder).filePath(name)); e == 0)
                    ++kept;
                else
                    notes << QStringLiteral("The earlier session's recording %1 could not be kept in %2: %3.")
                                 .arg(data.filePath(name), folder, systemError(e));
            }
            notes << QStringLiteral("%1 recordings of the earlier session kept in \"%2\".").arg(kept).arg(folder);
        }
    }
    // The marker is written bare, replacing any journal or saved note an earlier session left.
    if (const ErrorOr<void> written = writeFileAtomically(path(OpenedMarker), marker.toUtf8()); !written)
        notes << QStringLiteral("Which session the recordings belong to could not be noted: %1").arg(written.error());
    return notes;
}

bool SessionFolder::prepareSessionFiles(const QString& marker, QStringList& notes) {
    const QDir data(dataDir_);
    const struct {
        QString plain, prefix, suffix;
    } files[] = {
        {QLatin1String(SessionFiles::ResultsFileName), QStringLiteral("results-"), QStringLiteral(".pmtxt")},
        {QLatin1String(SessionFiles::LogFileName), QStringLiteral("testlog-"), QStringLiteral(".txt")},
    };
    QStringList present;
    for (const auto& f : files)
        if (QFileInfo::exists(data.filePath(f.plain))) present << f.plain;
    if (!present.isEmpty()) {
        QString owner = readMarker(FilesOwnerMarker);
        if (owner.isEmpty()) owner = QLatin1String(kUnknownSession);
        const QString name = fileNameOf(owner);
        // One running number for both files of a session, the first free for every file there.
        for (int n = 1; n <= kMostRunningNumbers; ++n) {
            bool taken = false;
            for (const auto& f : files)
                taken = taken || (present.contains(f.plain) && QFileInfo::exists(data.filePath(f.prefix + numbered(name, n) + f.suffix)));
            if (taken) continue;
            for (const auto& f : files) {
                if (!present.contains(f.plain)) continue;
                const QString kept = data.filePath(f.prefix + numbered(name, n) + f.suffix);
                if (const int e = moveWithoutReplacing(data.filePath(f.plain), kept); e != 0)
                    notes << QStringLiteral("The earlier session's %1 could not be kept as %2: %3.")
                                 .arg(data.filePath(f.plain), kept, systemError(e));
            }
            // The search ends at the first free number, whether or not each move succeeded.
            break;
        }
    }
    // A plain file still there, after a failed move or with every number taken, makes the
    // preparation fail so it is not written over.
    for (const auto& f : files) {
        if (QFileInfo::exists(data.filePath(f.plain))) {
            notes << QStringLiteral("The earlier session's %1 stays in the data folder and is not written over.")
                         .arg(data.filePath(f.plain));
            return false;
        }
    }
    // The new session becomes the owner of the plain files only after both are out of the way.
    if (const ErrorOr<void> written = writeFileAtomically(path(FilesOwnerMarker), marker.toUtf8()); !written) {
        notes << written.error();
        // Files under the plain names with a stale owner would be kept under the wrong name.
        if (QFile::exists(path(FilesOwnerMarker)) && !QFile::remove(path(FilesOwnerMarker))) return false;
    }
    return true;
}
