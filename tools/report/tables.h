#pragma once
// The study's two tables, for a spreadsheet, R or pandas: every results line as one tidy
// row, and one row per session with each test's main scores. RFC 4180 CSV in UTF-8.

#include "study.h"

#include <QString>
#include <QStringList>

// One field as RFC 4180 wants it: quoted (inner quotes doubled) when it holds a comma, a
// quote or a line break, else as it is.
QString csvField(const QString& value);
// One record, fields joined by commas, ended by CR LF.
QString csvRecord(const QStringList& fields);

// results.csv: subject, session, date, time, step, key, value.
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
    };
    const char* name;
    const char* steps;  // a pattern for the step (section) names, whole-name, any case
    const char* key;    // the key, or for the counting kinds a pattern for the keys
    Kind kind;
};

// The summary's score columns, in order (the README describes each).
const std::vector<SummaryColumn>& summaryColumns();
// One score of one session; empty when the session has no such result.
QString summaryValue(const StudySession& session, const SummaryColumn& column);
// summary.csv: subject, session, date, time, source, then one column per main score.
QString summaryTable(const Study& study);
