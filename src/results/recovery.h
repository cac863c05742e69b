#pragma once
// What a station finds in its data folder at start when its last run did not end well:
// the journal of a session that never ended, and temporary files of writes cut off half
// way. Nothing that may hold results is deleted: journals are kept under their subject and
// session, non-empty temporary files are kept as recovered results, and only empty
// temporary files are removed. Each step gives one line for the log.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Recovers what the last run left in `dataDir`; returns what was done, one line each.
QStringList recoverDataFolder(const QString& dataDir, const QDateTime& now);

// The journals kept in `dataDir` (sessions that did not end with their files saved), as
// paths, oldest name first: for the upload and the package of results.
QStringList keptJournals(const QString& dataDir);
