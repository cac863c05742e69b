// A session's encoded files: saved in the data folder, kept together in a fallback folder
// when the data folder fails, in memory when nothing takes them, and never in plain text.

#include "demokeys.h"
#include "results/demokey.h"
#include "results/encodedfilereader.h"
#include "results/sessionfiles.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Decodes with the demonstration private key; a failure is recorded and gives an empty list.
QStringList decoded(const QByteArray& file) {
    const ErrorOr<QStringList> lines = decodeEncodedFile(file, demoPrivateKey());
    EXPECT_TRUE(lines.ok()) << lines.error().toStdString();
    return lines.ok() ? lines.value() : QStringList();
}


// Its date and time give the fallback folder names, in the form session-YYYYMMDD-HHMMSS.
const QDateTime kEnd(QDate(2026, 3, 1), QTime(9, 30, 5));
const QStringList kResults{QStringLiteral("A\tx\t1"), QStringLiteral("B\ty\t2")};
const QStringList kLog{QStringLiteral("9h 0m 0s 0ms (0)\tA.x = 1")};

class SessionFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(root_.path()).filePath(name); }
    // A path that can hold nothing: its parent is a regular file.
    QString blocked(const QString& name) {
        // Creates an empty regular file named file in root_; calling this again reopens the same
        // file.
        QFile f(path(QStringLiteral("file")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path(QStringLiteral("file/") + name);
    }
    QTemporaryDir root_;
    KeyPool pool_;
};

TEST_F(SessionFilesTest, SavedInTheDataFolder) {
    // The third argument lists fallback folders, tried in order.
    SessionFiles files(root_.path(), DemonstrationPublicKeyText, {path("fallback")});
    EXPECT_TRUE(files.save(SessionFiles::ResultsFileName, kResults, pool_));
    EXPECT_TRUE(files.save(SessionFiles::LogFileName, kLog, pool_));
    EXPECT_TRUE(files.allSaved());
    // An empty string means nothing was left to keep, and no fallback folder is created.
    EXPECT_EQ(files.keepUnsaved(kEnd), QString());
    EXPECT_EQ(decoded(readFile(path("results.pmtxt"))), kResults);
    EXPECT_EQ(decoded(readFile(path("testlog.txt"))), kLog);
    EXPECT_FALSE(QFile::exists(path("fallback")));
}

TEST_F(SessionFilesTest, AFailedFileSendsTheWholeSessionToTheFirstFallbackThatTakesIt) {
    const QString data = blocked(QStringLiteral("data"));
    SessionFiles files(data, DemonstrationPublicKeyText, {blocked(QStringLiteral("first")), path("second")});
    EXPECT_FALSE(files.save(SessionFiles::ResultsFileName, kResults, pool_));
    EXPECT_FALSE(files.save(SessionFiles::LogFileName, kLog, pool_));

    // The blocked data folder and the blocked first fallback are passed over; both files go to one
    // folder in the second fallback.
    const QString kept = files.keepUnsaved(kEnd);
    EXPECT_EQ(kept, path("second/session-20260301-093005"));
    EXPECT_TRUE(files.allSaved());
    EXPECT_EQ(decoded(readFile(kept + "/results.pmtxt")), kResults);
    EXPECT_EQ(decoded(readFile(kept + "/testlog.txt")), kLog);
    EXPECT_EQ(files.errors().size(), 3);
    EXPECT_TRUE(files.operatorReport().endsWith(QStringLiteral("saved in \"%1\" instead.").arg(kept)));

    // A second session ending in the same second gets its own folder.
    SessionFiles next(data, DemonstrationPublicKeyText, {path("second")});
    next.save(SessionFiles::ResultsFileName, kResults, pool_);
    EXPECT_EQ(next.keepUnsaved(kEnd), path("second/session-20260301-093005-2"));
}

TEST_F(SessionFilesTest, AFailedWriteLeavesTheOldFileAsItWasAndKeepsTheNewOneInMemory) {
    // A SessionFiles without fallbacks writes the earlier log that must survive.
    ASSERT_TRUE(SessionFiles(root_.path(), DemonstrationPublicKeyText).save(SessionFiles::LogFileName, kLog, pool_));
    const QByteArray old = readFile(path("testlog.txt"));
    // 200 lines encode to far more than the 1024-byte limit.
    const QStringList longLog(200, QStringLiteral("9h 0m 1s 5ms (20)\tTouch at (512, 384)."));

    SessionFiles files(root_.path(), DemonstrationPublicKeyText, {path("fallback")});
    {
        // The size limit holds only while this object lives, so the checks after the block run
        // without it.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(files.save(SessionFiles::LogFileName, longLog, pool_));
        EXPECT_EQ(files.keepUnsaved(kEnd), QString());
    }
    EXPECT_EQ(readFile(path("testlog.txt")), old);
    // No temporary file is left beside the old log.
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::Files), QStringList{"testlog.txt"});
    EXPECT_EQ(QDir(path("fallback")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    ASSERT_EQ(files.files().size(), 1u);
    // The encoded bytes are kept in memory and still decode to the full log.
    EXPECT_EQ(decoded(files.files()[0].encoded), longLog);
    EXPECT_TRUE(files.operatorReport().endsWith(QStringLiteral("kept in memory only.")));
}

TEST_F(SessionFilesTest, AKeyThatDoesNotLoadWritesNothingAnywhere) {
    // A key text that does not load: nothing is encoded, so nothing is written, not even to the
    // fallback.
    SessionFiles files(root_.path(), "not a key", {path("fallback")});
    EXPECT_FALSE(files.save(SessionFiles::ResultsFileName, kResults, pool_));
    EXPECT_EQ(files.keepUnsaved(kEnd), QString());
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The plain lines are kept only in memory.
    EXPECT_EQ(files.files()[0].unencoded, kResults);
    EXPECT_EQ(files.errors(), QStringList{"results.pmtxt could not be encrypted: Public key not valid"});
    EXPECT_TRUE(files.operatorReport().endsWith(QStringLiteral("What could not be encrypted was not written anywhere.")));
}

}  // namespace
