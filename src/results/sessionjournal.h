#pragma once
// The session journal: every log line and results line of a supervised session, appended
// to a file in the data folder as it is written, so that a station that dies mid-session
// (power cut, kill, crash) loses at most the line it was writing.
//
// Nothing readable reaches the disk: each journal has its own fresh AES-192 key, wrapped
// for the station's public key the way result files wrap theirs, and every line is one
// record sealed with AES-GCM, so a damaged record is detected instead of decoded into
// garbage. Layout:
//
//   "ZMK JOURNAL 01\r\n" | key text (171 characters) | 5 spaces |
//   records: length (4 bytes, big-endian) | GCM tag (16) | ciphertext (length bytes)
//
// A record's nonce is its index in the journal, and the index and length are authenticated
// with it, so records cannot be dropped, reordered or cut without the reader seeing it.
// The plaintext of a record is one kind byte ('L' log line, 'R' results line) and the line
// in UTF-8.
//
// While its session runs the journal is "<name>.pmj.open"; when the session's files are
// safely written it is removed, otherwise (and at the next start after a crash) it is kept
// as "<name>.pmj", the name carrying subject, session and start time.

#include "results/erroror.h"
#include "results/privatekey.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

inline constexpr char JournalHeader[] = "ZMK JOURNAL 01\r\n";
inline constexpr char JournalSuffix[] = ".pmj";
inline constexpr char OpenJournalSuffix[] = ".pmj.open";

class SessionJournal {
public:
    enum class Kind : char { Log = 'L', Result = 'R' };

    // The longest line a journal record takes; longer lines are cut to it.
    static constexpr int MaxRecordText = 1 << 20;

    // A new journal in `dataDir` for the session of `subject` and `session` started at
    // `started`. Fails when the key does not load or the file cannot be created.
    static ErrorOr<std::unique_ptr<SessionJournal>> create(const QString& dataDir, const QString& subject,
                                                           const QString& session, const QDateTime& started,
                                                           const QByteArray& publicKeyText);
    ~SessionJournal();
    SessionJournal(const SessionJournal&) = delete;
    SessionJournal& operator=(const SessionJournal&) = delete;

    // Appends one line. On failure (a full disk) the journal is cut back to its last whole
    // record, and later lines are tried again.
    ErrorOr<void> append(Kind kind, const QString& text);

    // The session's files were saved: the journal is no longer needed and is removed.
    void discard();
    // The session's files were not (all) saved, or the session was abandoned: keep the
    // journal under its kept name, which is returned.
    ErrorOr<QString> keep();

    const QString& path() const { return path_; }

    // "journal-<subject>-<session>-<yyyyMMdd-HHmmss>": the subject as subjectFileName()
    // gives it without spaces, so that it is one plain file name of bounded length.
    static QString baseName(const QString& subject, const QString& session, const QDateTime& started);

private:
    SessionJournal() = default;
    QString path_;
    int fd_ = -1;
    quint64 records_ = 0;
    qint64 size_ = 0;
    QByteArray key_;
};

// Renames the journal of a session that did not end ("<name>.pmj.open") to its kept name
// "<name>.pmj" (numbered when that is taken; never over another file); returns that path.
ErrorOr<QString> keepOpenJournal(const QString& openPath);

// What a journal holds, as far as it can be read.
struct JournalContents {
    struct Record {
        SessionJournal::Kind kind;
        QString text;
    };
    std::vector<Record> records;
    // Empty when the journal ends with a whole record; otherwise where and why it ends early.
    QString endedEarly;

    QStringList lines(SessionJournal::Kind kind) const;
};

// Reads a journal with the private key. Fails only when it is no journal or not made for
// this key; a journal cut short or damaged gives its readable records and says where.
ErrorOr<JournalContents> readJournal(const QByteArray& file, const RsaPrivateKey& key);
