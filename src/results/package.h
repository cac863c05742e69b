#pragma once
// A session's package (".pmb"): the encoded results, the debriefing, the encoded session log
// and every recording of the session compressed to MP3, one record after another. A record
// is the name's length (4 bytes, little-endian), the name without terminator, the data's
// length (4 bytes) and the data. Nothing comes before the first record or after the last.
//
// The package is written whole or not at all: a package that cannot be completed leaves
// the target as it was, and the caller is told why.

#include "results/erroror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace package {

// The files a package may hold, in their order: the three text files, then the recordings
// the battery makes (each packed as MP3 when it exists).
const QStringList& transmissionList();

// The record name a listed file is packed under ("rec1.wav" -> "rec1.mp3").
QString recordName(const QString& listedName);

// What a package is made of. A session that ended has its encoded results and log in
// `dataDir` under their plain names. A session whose plain files are not its own (it was
// killed or abandoned, or they could not be written there) has none: its kept journal
// (`journal`, encoded for the same key) is packed in their place under its own file name,
// and its recordings come from `recordingsDir` (empty: it has none). "debrief.txt" is always
// taken from `dataDir`.
struct Sources {
    QString dataDir;
    bool plainFilesOwn = true;
    QString journal;
    QString recordingsDir;
};

// The record name of a journal packed in place of the results and log: the journal's kept
// file name ("journal-AB-1-20260105-090000.pmj"), also when it was packed while still open.
QString journalRecordName(const QString& journalPath);

// Writes the package of the session files in `dataDir` to `packagePath`. Recordings are
// compressed on `threads` worker threads (0: one per core) below the interface thread's
// priority; the MP3s made for the package are removed once it is written (or has failed),
// so the subject's voice stays only in the WAVs and the package. A missing text file or an
// unwritable package is an error naming the file; a missing recording is simply not packed.
ErrorOr<void> write(const QString& dataDir, const QString& packagePath, int threads = 0);
ErrorOr<void> write(const Sources& sources, const QString& packagePath, int threads = 0);

// The package of the station's last session as the control computer fetches it:
// `fileName` in `dataDir`, made from the session files there. Its path, or the error.
ErrorOr<QString> makeSessionPackage(const QString& dataDir, const QString& fileName = QStringLiteral("results.pmb"));

// `packagePath` when no file has that name, else the first free "NAME (2).pmb",
// "NAME (3).pmb" ... beside it: a package never replaces an earlier session's.
QString unusedPath(const QString& packagePath);

// Whether a package could be created at `packagePath` (its folder is made if need be).
ErrorOr<void> checkCreatable(const QString& packagePath);

struct Record {
    QString name;
    QByteArray data;
};
// Reads a package back; an error for a package that is cut short or malformed.
ErrorOr<std::vector<Record>> read(const QString& packagePath);

// A package as far as it can be read: its whole records in order and, when it is cut short
// or malformed, where (`cutShort`, empty otherwise) and the name of the record cut, when
// that much of it is there.
struct Contents {
    std::vector<Record> records;
    QString cutShort;
    QString cutRecord;
};
// Fails only when the file cannot be opened.
ErrorOr<Contents> readAsFarAsItGoes(const QString& packagePath);

}  // namespace package
