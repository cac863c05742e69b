// The folders that take a session's encoded files when the data folder cannot: private to
// the station's user, never reached through a planted link, never relative.

#include "results/demokey.h"
#include "results/sessionfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// lstat reports a symbolic link's own mode, not its target's. The 07777 mask keeps the special
// bits, so exactly 0700 also means none of them is set, and 0 on failure never matches.
mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// One pool is shared by every save within a test.
class FallbackFolder : public ::testing::Test {
protected:
    // Saves one file with the data folder blocked; returns where it went.
    QString saveElsewhere(const QStringList& fallbacks) {
        SessionFiles files(root_.filePath("not-a-folder"), DemonstrationPublicKeyText, fallbacks);
        // A regular file at the data folder's path blocks it, so the save has to go to the
        // fallbacks.
        QFile(root_.filePath("not-a-folder")).open(QIODevice::WriteOnly);
        files.save(QString::fromLatin1(SessionFiles::ResultsFileName), {QStringLiteral("A\tx\t1")}, pool_);
        // The fixed time goes to keepUnsaved, which returns the folder that took the unsaved file,
        // or an empty string.
        const QString folder = files.keepUnsaved(QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)));
        errors_ = files.errors();
        return folder;
    }
    QTemporaryDir root_;
    KeyPool pool_;
    QStringList errors_;
};

TEST_F(FallbackFolder, IsCreatedPrivateAndTightenedWhenOthersCouldEnter) {
    const QString base = root_.filePath("fallback");
    const QString folder = saveElsewhere({base});
    ASSERT_FALSE(folder.isEmpty()) << errors_.join('\n').toStdString();
    // Both the fallback base and the session folder created inside it must be 0700.
    EXPECT_EQ(modeOf(base), mode_t(0700));
    EXPECT_EQ(modeOf(folder), mode_t(0700));

    // An existing folder open to everyone is tightened to 0700 and used, not passed over.
    const QString open = root_.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    ASSERT_FALSE(saveElsewhere({open}).isEmpty());
    EXPECT_EQ(modeOf(open), mode_t(0700));
}

TEST_F(FallbackFolder, APlantedLinkOrARelativeFolderIsPassedOver) {
    QTemporaryDir target;
    const QString planted = root_.filePath("planted");
    ASSERT_TRUE(QFile::link(target.path(), planted));
    const QString second = root_.filePath("second");
    // The link and the relative path are tried in order and refused, so the third candidate takes
    // the file.
    const QString folder = saveElsewhere({planted, QStringLiteral("relative/fallback"), second});
    EXPECT_TRUE(folder.startsWith(second)) << folder.toStdString();
    // Nothing may be written through the link into its target.
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // A relative fallback would resolve against the working directory, so nothing named "relative"
    // may appear there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative")));
    ASSERT_EQ(errors_.size(), 3);  // the data folder, then the two passed over
    EXPECT_TRUE(errors_[1].contains(QStringLiteral("not a private folder")));
    EXPECT_TRUE(errors_[2].contains(QStringLiteral("not an absolute path")));

    // The defaults must all be absolute, since a relative folder would be passed over.
    for (const QString& f : SessionFiles::defaultFallbackFolders()) EXPECT_TRUE(QDir::isAbsolutePath(f)) << f.toStdString();
}

}  // namespace
