/*
 * Runs at start over the data folder. recoverDataFolder first hands each open journal to
 * keepOpenJournal. It then finds the atomic writer's temporary files by their name pattern,
 * removes the empty ones and renames the others to "recovered-<time>-<target>", marking those with
 * the encoded header as complete or cut short. Every outcome, failures included, becomes one log
 * line. keptJournals lists the journals kept earlier.
 */
#include "results/recovery.h"

#include "results/encodedfile.h"
#include "results/sessionjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

namespace {

// Whether a file written by the results encoder is whole: the header, IV, key text and
// filling, then whole cipher blocks.
bool isWholeEncodedFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.read(EncodedFileHeaderLength) != QByteArray(EncodedFileHeader, EncodedFileHeaderLength)) return false;
    // A whole file is at least 208 bytes long, and the rest is whole 16-byte blocks: a 256-byte
    // file passes, a 258-byte one does not.
    constexpr qint64 textStart = 208;
    return f.size() >= textStart && (f.size() - textStart) % 16 == 0;
}

QString keepJournal(const QDir& dir, const QString& name) {
    const ErrorOr<QString> kept = keepOpenJournal(dir.filePath(name));
    if (!kept) return QStringLiteral("The journal of a session that did not end, \"%1\", stays as it is: %2").arg(name, kept.error());
    return QStringLiteral("The journal of a session that did not end was found and kept as \"%1\".")
        .arg(QFileInfo(kept.value()).fileName());
}

QString recoverTemporary(QDir dir, const QString& name, const QDateTime& now) {
    const QString path = dir.filePath(name);
    // An empty file can hold no results, so it is the only kind deleted.
    if (QFileInfo(path).size() == 0) {
        if (QFile::remove(path))
            return QStringLiteral("An empty temporary file left by an interrupted write, \"%1\", was removed.").arg(name);
        return QStringLiteral("An empty temporary file left by an interrupted write, \"%1\", could not be removed.").arg(name);
    }
    // The target is the name before the last ".tmp-": "results.txt.tmp-Ab12Cd" gives
    // "results.txt".
    const QString target = name.left(name.lastIndexOf(QLatin1String(".tmp-")));
    QString kept = QStringLiteral("recovered-%1-%2").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")), target);
    // When the name is taken, numbers from 2 upward are tried, giving
    // "recovered-<time>-2-results.txt" and so on.
    for (int n = 2; dir.exists(kept); ++n)
        kept = QStringLiteral("recovered-%1-%2-%3").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss"))).arg(n).arg(target);
    if (!dir.rename(name, kept))
        return QStringLiteral("A temporary file left by an interrupted write, \"%1\", could not be renamed; it stays as it is.")
            .arg(name);
    QString state;
    QFile f(dir.filePath(kept));
    // Only a file that starts with the encoded header gets a tag; any other file is kept without
    // one.
    if (f.open(QIODevice::ReadOnly) && f.read(EncodedFileHeaderLength) == QByteArray(EncodedFileHeader, EncodedFileHeaderLength))
        state = isWholeEncodedFile(dir.filePath(kept)) ? QStringLiteral(" (complete)") : QStringLiteral(" (cut short)");
    return QStringLiteral("A temporary file left by an interrupted write of \"%1\" was kept as recovered results \"%2\"%3.")
        .arg(target, kept, state);
}

}  // namespace

QStringList recoverDataFolder(const QString& dataDir, const QDateTime& now) {
    QStringList notes;
    const QDir dir(dataDir);
    // Open journals are handled before the temporary files, each giving one line.
    for (const QString& name : dir.entryList({QStringLiteral("*") + QLatin1String(OpenJournalSuffix)}, QDir::Files, QDir::Name))
        notes << keepJournal(dir, name);
    // The atomic writer's temporary files: "<target>.tmp-" and six random characters.
    static const QRegularExpression temporary(QStringLiteral("\\.tmp-[A-Za-z0-9]{6}$"));
    // Hidden files are listed too, so the temporaries of dot-named targets are found.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (temporary.match(name).hasMatch()) notes << recoverTemporary(dir, name, now);
    return notes;
}

QStringList keptJournals(const QString& dataDir) {
    QStringList paths;
    const QDir dir(dataDir);
    // Only names that start with "journal-" and end in the kept suffix are listed, sorted by name.
    for (const QString& name :
         dir.entryList({QStringLiteral("journal-*") + QLatin1String(JournalSuffix)}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}
