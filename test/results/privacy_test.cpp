// Files and folders for the station's user alone whatever the umask, and a process that
// leaves no core dump.

#include "results/privacy.h"
#include "support/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Masks in the setuid, setgid and sticky bits too; a failed stat gives 07777, which no check
// expects.
mode_t modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

}  // namespace

TEST(PrivateFolders, MadeForTheUserAloneWhateverTheUmaskAndFoldersAboveLeftAsTheyAre) {
    // Umask 0 takes nothing away and 0277 would strip the owner's write and search bits, yet 0700
    // is expected under each.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        QTemporaryDir root;
        ::chmod(QFile::encodeName(root.path()).constData(), 0755);  // someone else's choice: kept
        // The umask is process-wide; it is restored before any ASSERT can return early and leave
        // it changed.
        const mode_t before = ::umask(mask);
        const ErrorOr<void> made = privacy::makeFolders(root.filePath("data/packages/usb"));
        const ErrorOr<void> recordings = privacy::makeNewFolder(root.filePath("data/recordings-S7-1"));
        const ErrorOr<void> again = privacy::makeNewFolder(root.filePath("data/recordings-S7-1"));
        ::umask(before);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        ASSERT_TRUE(recordings.ok()) << recordings.error().toStdString();
        EXPECT_FALSE(again.ok()) << "a folder that is there already is not a new one";
        // Folders that already existed keep their mode; only those created are set to 0700.
        EXPECT_EQ(modeOf(root.path()), 0755u);
        for (const char* folder : {"data", "data/packages", "data/packages/usb", "data/recordings-S7-1"})
            EXPECT_EQ(modeOf(root.filePath(folder)), 0700u) << folder << " under umask " << std::oct << mask;
        EXPECT_TRUE(privacy::makeFolders(root.filePath("data/packages")).ok()) << "a folder that is there is fine";
        // A regular file in the path must make makeFolders fail.
        writeFile(root.filePath("data/blocked"), "x");
        EXPECT_FALSE(privacy::makeFolders(root.filePath("data/blocked/packages")).ok());
    }
}

TEST(PrivateFiles, AFileOpenedForWritingLosesTheAccessOthersHad) {
    QTemporaryDir root;
    const QString log = root.filePath("session.log");
    writeFile(log, "an older run's log\n");
    ::chmod(QFile::encodeName(log).constData(), 0644);
    QFile file(log);
    // The existing 0644 file must drop to 0600 when opened with truncation, while its old content
    // is replaced.
    ASSERT_TRUE(privacy::openForWriting(file, QIODevice::WriteOnly | QIODevice::Truncate).ok());
    file.write("new\n");
    file.close();
    EXPECT_EQ(readFile(log), "new\n");
    EXPECT_EQ(modeOf(log), 0600u);

    // Under umask 0, a mode of 0600 shows openForWriting sets the mode itself.
    const mode_t before = ::umask(0);
    QFile fresh(root.filePath("results.txt"));
    const bool opened = privacy::openForWriting(fresh, QIODevice::WriteOnly).ok();
    ::umask(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(modeOf(fresh.fileName()), 0600u);
}

// In a child process, as the setting lasts for the process.
TEST(CoreDumps, ForbiddenWithTheDumpableFlagOffAndNoCoreSize) {
    // The child reports through its exit status; _exit skips gtest's exit handlers in the forked
    // copy.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An empty text from forbidCoreDumps means success.
        const bool quiet = privacy::forbidCoreDumps().isEmpty();
        struct rlimit core;
        // Both the soft and the hard core limits must be zero.
        const bool noCore = ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
        _exit(quiet && ::prctl(PR_GET_DUMPABLE) == 0 && noCore ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
