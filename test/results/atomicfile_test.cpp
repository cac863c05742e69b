/*
 * Checks writeFileAtomically and AtomicFileWriter only from outside, by reading the file's
 * content, its permission bits and the list of entries in a fresh QTemporaryDir. A successful
 * write must leave exactly the target file, and a failed or abandoned write must leave the old
 * content with no temporary file beside it. Failures are forced in three ways: a FileSizeLimit, a
 * plain file where the parent folder should be, and a folder where the target should be.
 */
#include "results/atomicfile.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A marker in place of empty bytes, so a file that cannot be opened never passes for one whose
// expected content is empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Hidden is included so that a leftover temporary file whose name starts with a dot still shows up
// in the comparison.
QStringList entries(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}


}  // namespace

// Results, debriefings and markers are for the station's user alone, whatever the umask; a
// replaced file keeps the owner's part of its mode and loses any access others had.
TEST(AtomicFile, WritesANewFileForItsUserAloneAndNeverOpensAReplacedOne) {
    QTemporaryDir folder;
    const QString path = folder.filePath("results.pmtxt");
    // 07777 on a failed stat can never equal a mode masked with 0777, so a missing file fails the
    // check.
    auto modeOf = [&path] {
        struct stat info;
        return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 07777u;
    };
    // With umask 0, nothing clears bits from the mode the writer asks for, so the 0600 checked
    // below must come from the writer itself. The umask is restored before the assertion so that a
    // failure cannot leave 0 in place for later tests.
    const mode_t umaskBefore = umask(0);
    const bool written = writeFileAtomically(path, "first").ok();
    umask(umaskBefore);
    ASSERT_TRUE(written);
    EXPECT_EQ(contentOf(path), "first");
    EXPECT_EQ(modeOf(), 0600u);

    // Each pair is the mode set before replacing and the mode expected after: 0644 becomes 0600,
    // 0400 stays 0400 (the owner's part is kept, not widened to writable), and 0666 becomes 0600.
    for (const auto& [before, after] : {std::pair{0644u, 0600u}, std::pair{0400u, 0400u}, std::pair{0666u, 0600u}}) {
        chmod(QFile::encodeName(path).constData(), before);
        ASSERT_TRUE(writeFileAtomically(path, "second, longer").ok());
        EXPECT_EQ(contentOf(path), "second, longer");
        EXPECT_EQ(modeOf(), after) << std::oct << before;
    }
    EXPECT_EQ(entries(folder), QStringList{"results.pmtxt"});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("testlog.txt");
    ASSERT_TRUE(writeFileAtomically(path, "the old log").ok());

    ErrorOr<void> written;
    {
        // 64 KiB of data against a 4096-byte limit makes the write fail partway, and the block
        // confines the limit object to this one call.
        FileSizeLimit limit(4096);
        written = writeFileAtomically(path, QByteArray(64 * 1024, 'x'));
    }
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().startsWith("Cannot write file")) << written.error().toStdString();
    EXPECT_TRUE(written.error().contains(path));
    EXPECT_EQ(contentOf(path), "the old log");
    EXPECT_EQ(entries(folder), QStringList{"testlog.txt"});
}

TEST(AtomicFile, AnAbandonedWriteLeavesTheOldFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("results.pmtxt");
    ASSERT_TRUE(writeFileAtomically(path, "old").ok());
    {
        // The writer goes out of scope after a partial write without any step that finishes it, so
        // the half-written data must neither replace the old file nor remain as a stray entry.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok());
        ASSERT_TRUE(writer.write("half of the new").ok());
    }
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(folder), QStringList{"results.pmtxt"});
}

TEST(AtomicFile, FailuresToCreateOrReplaceSayWhatFailed) {
    QTemporaryDir folder;
    ASSERT_TRUE(writeFileAtomically(folder.filePath("plain-file"), "x").ok());
    ASSERT_TRUE(QDir(folder.path()).mkdir("a-folder"));

    const struct {
        QString path;
        const char* error;
    } cases[] = {
        {folder.filePath("plain-file/results.pmtxt"), "Cannot create file"},  // the parent is a file
        {folder.filePath("a-folder"), "Cannot replace file"},                 // a folder is in the way
    };
    for (const auto& c : cases) {
        const ErrorOr<void> written = writeFileAtomically(c.path, "data");
        ASSERT_FALSE(written.ok()) << c.path.toStdString();
        EXPECT_TRUE(written.error().startsWith(c.error)) << written.error().toStdString();
        EXPECT_TRUE(written.error().contains(c.path));
    }
    EXPECT_EQ(contentOf(folder.filePath("plain-file")), "x");
    EXPECT_TRUE(QFileInfo(folder.filePath("a-folder")).isDir());
    EXPECT_EQ(entries(folder), QStringList({"a-folder", "plain-file"}));
}
