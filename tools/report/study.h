#pragma once
// A study as the key holder receives it: data folders copied off stations, folders of
// them, or single encoded files. Every session found is decoded with the private key into
// its results lines and its log lines; whatever cannot be read is named with its reason,
// and the rest of the study is still read.

#include "results/privatekey.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct ResultLine {
    QString step;  // the section: the component name of the step that wrote it
    QString key;
    QString value;
};

struct LogLine {
    qint64 timeOfDayMs = -1;  // the local time of day the line carries; -1 when unreadable
    QString text;             // what the line says, after its time stamp
    QString line;             // the line as written
};

struct StudySession {
    QString subject;   // as typed into the initial form; empty when the files do not say
    QString session;   // the session number, "1" or "2"
    QString date;      // the session's first Date and Time results
    QString time;
    QString source;    // the results file it was read from
    std::vector<ResultLine> results;
    std::vector<LogLine> log;  // empty when the session's log is missing or unreadable

    // The value of `key` in the first step whose name matches `step`, or null.
    const ResultLine* find(const QString& step, const QString& key) const;
};

struct StudyProblem {
    QString file;
    QString reason;
};

struct Study {
    std::vector<StudySession> sessions;
    std::vector<StudyProblem> skipped;  // files that could not be read, with the reason
};

// Reads every session under `inputs` (files or folders, searched below). `progress` is
// told, per results file, how many of the found files are done.
Study readStudy(const QStringList& inputs, const RsaPrivateKey& key,
                const std::function<void(int done, int total, const QString& file)>& progress = {});

// A results line "step<TAB>key<TAB>value" (the value may hold tabs); false when the line
// has fewer than two tabs.
bool parseResultLine(const QString& line, ResultLine& out);
// A session-log line "9h 0m 1s 50ms (50)<TAB>text".
LogLine parseLogLine(const QString& line);
// The subject and session of a marker text or file-name part such as "AB 12-2".
bool parseSubjectAndSession(const QString& text, QString& subject, QString& session);
