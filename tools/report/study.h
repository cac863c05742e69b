#pragma once
// A study as the key holder receives it: data folders copied off stations, the upload
// server's folders, folders of them, or single files. Every session found is decoded with
// the private key into its results lines and its log lines; whatever cannot be read is
// named with its reason, and the rest of the study is still read.
//
// A session is named from every source that names it: the station's own record of whose
// files are in its data folder ("session.txt", else "hot.txt"), the name of a kept file
// ("results-AB 12-2.pmtxt", also numbered "results-AB 12-2 (2).pmtxt"), of a package, of a
// journal, of an upload folder ("AB12-2", spaces removed), and the log's own lines. A copy of
// one session found twice (the station's folder and the upload folder, a package beside
// its files) counts once, under the best of its names; sessions of different subjects are
// never taken for copies, even when their results are the same line for line.

#include "results/privatekey.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct ResultLine {
    QString step;  // the section: the component name of the step that wrote it
    QString key;
    QString value;
    int seq = 0;            // the line's order in the session, from 1
    int run = 1;            // 1 for the step's first run in the session, 2 for its second ...
    QString complete;       // "yes", "no", or empty when the session's log cannot tell
};

struct LogLine {
    qint64 timeOfDayMs = -1;  // the local time of day the line carries; -1 when unreadable
    QString text;             // what the line says, after its time stamp
    QString line;             // the line as written
};

// One run of a step, from the log: from its "Go to frame" line to the next step's.
struct StepRun {
    QString step;
    int run = 1;          // 1 for the step's first run in the session ...
    int firstLog = 0;     // its "Go to frame" line in the session log
    int endLog = 0;       // the line after its last one (the next step's "Go to frame", or the end)
    bool complete = true;  // it ran to its own end
    QString cutOffBy;     // else what cut it off: "the operator", "a pause", "a hold", "the end of the log"
    bool fromMenu = false;  // the operator started it from the menu
    qint64 heldMs = 0;    // how long the operator's password form held it
};

// Who a session was, and how sure the name is: names from better sources win.
struct SessionName {
    enum Source {
        None,
        Journal,       // a journal's file name: the subject reduced to plain letters and digits
        UploadFolder,  // the upload server's folder: the marker with its spaces removed
        Package,       // a package's file name, as the operator saved it
        FileName,      // a kept file's name: the marker, unsafe characters replaced
        Station,       // the data folder's record of whose files it holds: as typed
    };
    QString subject;
    QString session;
    Source source = None;
    bool known() const { return source != None; }
};

struct StudySession {
    QString subject;   // as typed into the initial form, as far as the sources say; empty when none does
    QString session;   // the session number, "1" or "2"
    SessionName::Source nameSource = SessionName::None;
    QString date;      // the session's first Date and Time results, as the station wrote them
    QString time;
    QString station;   // the data folder (or upload folder) it was read from
    QString source;    // the file it was read from
    QStringList copies;  // other files that held the same session
    std::vector<ResultLine> results;
    std::vector<LogLine> log;  // empty when the session's log is missing or unreadable
    bool ended = true;         // the station ended the session and wrote its files (a journal: no)
    int damagedLines = 0;      // lines of its files that hold bytes no session writes (not in `results`)
    QStringList problems;      // why it is incomplete (cut short, a journal that ended early ...)
    std::vector<StepRun> runs;  // every step's runs, in the order of the log

    // The value of `key` in the first step whose name matches `step`, or null.
    const ResultLine* find(const QString& step, const QString& key) const;
};

struct StudyProblem {
    QString file;
    QString reason;
};

struct Study {
    std::vector<StudySession> sessions;
    std::vector<StudyProblem> skipped;  // files that could not be (wholly) read, with the reason
};

// Reads every session under `inputs` (files or folders, searched below), on every core.
// `progress` is told, per session file, how many of the found files are done.
Study readStudy(const QStringList& inputs, const RsaPrivateKey& key,
                const std::function<void(int done, int total)>& progress = {});

// A results line "step<TAB>key<TAB>value" (the value may hold tabs); false when the line
// has fewer than two tabs.
bool parseResultLine(const QString& line, ResultLine& out);
// A session-log line "9h 0m 1s 50ms (50)<TAB>text".
LogLine parseLogLine(const QString& line);
// The subject and session of a marker text or file-name part such as "AB 12-2", also as a
// kept copy is numbered ("AB 12-2 (2)").
bool parseSubjectAndSession(const QString& text, QString& subject, QString& session);
// The subject and session of a journal's name ("journal-AB12-2-20260105-090000.pmj", also
// "…-090000-2.pmj" and ".pmj.open").
bool parseJournalName(const QString& fileName, QString& subject, QString& session);
// Whether two names may be the same session's: the same session number and the same
// subject once each is reduced to plain letters and digits, or either is unknown.
bool sameSessionName(const SessionName& a, const SessionName& b);
