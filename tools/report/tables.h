#pragma once
// The study's two tables, for a spreadsheet, R or pandas: every results line as one tidy
// row, and one row per session with each test's main scores. RFC 4180 CSV in UTF-8. Both
// are public: new columns go at the end, existing ones keep their names and places.

#include "norms.h"
#include "study.h"

#include <QString>
#include <QStringList>
#include <map>

// One field as RFC 4180 wants it: quoted (inner quotes doubled) when it holds a comma, a
// quote or a line break, else as it is.
QString csvField(const QString& value);
// One record, fields joined by commas, ended by CR LF.
QString csvRecord(const QStringList& fields);

// The station's text date (day/month/year, "05/01/2026") and time ("10:15:00") in ISO 8601
// ("2026-01-05", "10:15:00"); empty when the text is not in those forms.
QString isoDate(const QString& date);
QString isoTime(const QString& time);

// results.csv: subject, session, date, time, step, key, value, run, seq, complete, date_iso,
// time_iso.
QString resultsTable(const Study& study);

// A main score of the summary: how its value comes from a session's results.
struct SummaryColumn {
    enum Kind {
        First,       // the value of `key` in the first matching step
        Sum,         // the sum of `key` over every matching step
        CountKeys,   // how many results of matching steps have a key matching `key`
        CountYes,    // how many of those have the value "yes"
        Median,      // the median of their whole-number values
        Mean,        // their mean, to one decimal
        Maze,        // a figure of the maze's outcome, read from the log (`key` names it)
    };
    const char* name;
    const char* steps;  // a pattern for the step (section) names, whole-name, any case
    const char* key;    // the key, or for the counting kinds a pattern for the keys
    Kind kind;
    const char* test;   // the test it scores (a TestFamily id)
};

// A test of the battery as the summary groups its scores.
struct TestFamily {
    const char* id;         // "tapping1": the prefix of its summary columns
    const char* title;      // as the subject saw it
    const char* mainScore;  // the score the study page plots
};
const std::vector<TestFamily>& testFamilies();

// The summary's score columns, in order (the README describes each).
const std::vector<SummaryColumn>& summaryColumns();
// One score of one session, taken from each matching step's last complete run only; empty
// when the session has no such result.
QString summaryValue(const StudySession& session, const SummaryColumn& column);
// The run (of its matching steps) the test's scores were taken from; empty when none.
QString scoredRun(const StudySession& session, const TestFamily& test);
// Whether the session is whole: it ended, every file was read whole, no line damaged.
bool sessionComplete(const StudySession& session);

// A session's scores, worked out once for the tables and the pages.
struct SessionScores {
    std::map<QString, QString> values;  // summary column -> value
    std::map<QString, QString> runs;    // test id -> the run its scores came from
};
SessionScores scoresOf(const StudySession& session);

// summary.csv: subject, session, date, time, source, the main scores, then date_iso,
// time_iso, station, complete, damaged_lines, <test>_run per test, and with norms a z-score
// column per norm. `scores` holds each session's, in the study's order.
QString summaryTable(const Study& study, const std::vector<SessionScores>& scores, const Norms& norms = {});
