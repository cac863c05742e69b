#pragma once
// Which session the files in the data folder belong to. A supervised session leaves its
// spoken answers ("rec1.wav", "RecS.wav" ...) and its encoded "results.pmtxt" and
// "testlog.txt" under fixed names; they belong to the session that was open when they were
// written, and are moved to names of their own before the next session resets or writes
// anything. Three small markers, each written whole or not at all, say whose files are there:
//
//   "opened.txt"   the session opened last: the recordings in the data folder are its own;
//   "session.txt"  the session whose "results.pmtxt" and "testlog.txt" are in the data
//                  folder, written before those files, so a kill between the two files of a
//                  save never files them under the session before;
//   "hot.txt"      the session not yet saved in a package (the operator is asked about it).
//
// Each holds "SUBJECT-SESSION" in UTF-8, the subject exactly as typed. "opened.txt" adds a
// note after a NUL byte (which no ID holds) once there is more to say of that session:
// "journal NAME" while its journal is open, "saved" once its results and log are in the data
// folder under the plain names (its journal is then gone); so the package of a session that
// was killed or abandoned is never made of another session's plain files. Nothing is ever
// written over: a name that is taken gets a running number, and files that cannot be moved
// stay where they are and are reported, so the caller can keep the new session's files
// elsewhere.

#include "results/package.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class SessionFolder {
public:
    static constexpr char OpenedMarker[] = "opened.txt";
    static constexpr char FilesOwnerMarker[] = "session.txt";
    static constexpr char UnsavedMarker[] = "hot.txt";

    explicit SessionFolder(QString dataDir);

    // "SUBJECT-SESSION" as a part of a file name ("AB 12-2"): the subject through
    // subjectFileName(), the session after the last '-'.
    static QString fileNameOf(const QString& marker);

    // The session not yet saved in a package; empty when there is none.
    QString unsavedSession() const;
    // The marker only reminds the operator; failing to write it is not an error.
    void markUnsaved(const QString& marker);
    void markSaved();

    // The journal `journalPath` of the open session `marker` is being written.
    void noteJournal(const QString& marker, const QString& journalPath);
    // The open session `marker` has its results and log in the data folder.
    void noteFilesWritten(const QString& marker);

    // What the package of the unsaved session is made of: its own plain files when it ended
    // with them saved; otherwise its journal (empty when none is found) and its recordings,
    // from the data folder while it is the session opened last, else from its kept folder.
    package::Sources unsavedSessionSources() const;

    // A new session (`marker`) opens: the spoken answers the data folder holds belong to the
    // session opened before it and move into "recordings-<its name>/" (" (2)" ... when that
    // is taken); files with the bytes of `placeholder` (the silent file a recording step
    // leaves before it records) are no answers and stay. Then `marker` becomes the session
    // whose recordings the folder holds. Returns what was done, for the new session's log.
    QStringList openSession(const QString& marker, const QByteArray& placeholder);

    // Before `marker`'s encoded files are written under the plain names: the earlier
    // session's "results.pmtxt" and "testlog.txt" are renamed to "results-<name>.pmtxt" and
    // "testlog-<name>.txt" of the session that wrote them, and `marker` is noted as their
    // owner. False when a plain name is still taken (its file could not be kept) or the owner
    // cannot be noted: the caller must then write nothing under the plain names. `notes`
    // gets what was done and what failed.
    bool prepareSessionFiles(const QString& marker, QStringList& notes);

    const QString& dataDir() const { return dataDir_; }

private:
    QString path(const char* name) const;
    // A marker's session; `more` gets the note after it.
    QString readMarker(const char* name, QString* more = nullptr) const;
    QString keptJournal(const QString& openName) const;
    QString keptRecordings(const QString& marker) const;
    // The session the recordings in the data folder belong to.
    QString recordingsOwner() const;

    QString dataDir_;
};
