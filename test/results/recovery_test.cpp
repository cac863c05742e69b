// What the station finds at start after a run that did not end well: journals of sessions
// that never ended, and temporary files of writes cut off part way.

#include "results/recovery.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray encodedFile(int blocks) {
    return QByteArray("ZMK ENCODED 02\r\n") + QByteArray(16 + 171 + 5 + 16 * blocks, 'k');
}

TEST(Recovery, JournalsAreKeptWholeTemporaryFilesKeptOrRemoved) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QDateTime now(QDate(2026, 3, 2), QTime(8, 0, 0));
    writeFile(d.filePath("journal-S7-1-20260301-091500.pmj.open"), "journal bytes");
    writeFile(d.filePath("results.pmtxt.tmp-Ab12Cd"), encodedFile(3));        // complete, not yet renamed
    writeFile(d.filePath("testlog.txt.tmp-Zz99yy"), encodedFile(3).left(250)); // cut short
    writeFile(d.filePath("hot.txt.tmp-Qq11Ww"), QByteArray());                 // empty
    writeFile(d.filePath("results.pmtxt"), "older results");

    const QStringList notes = recoverDataFolder(dir.path(), now);
    EXPECT_EQ(notes, QStringList({
                         "The journal of a session that did not end was found and kept as \"journal-S7-1-20260301-091500.pmj\".",
                         "An empty temporary file left by an interrupted write, \"hot.txt.tmp-Qq11Ww\", was removed.",
                         "A temporary file left by an interrupted write of \"results.pmtxt\" was kept as recovered results "
                         "\"recovered-20260302-080000-results.pmtxt\" (complete).",
                         "A temporary file left by an interrupted write of \"testlog.txt\" was kept as recovered results "
                         "\"recovered-20260302-080000-testlog.txt\" (cut short).",
                     }));
    EXPECT_EQ(d.entryList(QDir::Files, QDir::Name),
              QStringList({"journal-S7-1-20260301-091500.pmj", "recovered-20260302-080000-results.pmtxt",
                           "recovered-20260302-080000-testlog.txt", "results.pmtxt"}));
    QFile kept(d.filePath("recovered-20260302-080000-results.pmtxt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), encodedFile(3));
    EXPECT_EQ(keptJournals(dir.path()), QStringList{d.filePath("journal-S7-1-20260301-091500.pmj")});

    // A second start finds nothing more to do.
    EXPECT_TRUE(recoverDataFolder(dir.path(), now).isEmpty());
}

}  // namespace
