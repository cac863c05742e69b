// File names from the battery: `\` separators, case-blind matching per component, the data
// folder before the battery folder, new files always in the data folder.
#include "host/fileresolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Layout: an empty data folder and a battery folder holding Sounds/Wait.wav and Beep.wav in mixed
// case, so the tests can check that lookups return the spelling on disk.
class FileResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        data = root.filePath(QStringLiteral("data"));
        battery = root.filePath(QStringLiteral("battery"));
        QDir().mkpath(data);
        QDir().mkpath(battery + QStringLiteral("/Sounds"));
        touch(battery + QStringLiteral("/Sounds/Wait.wav"));
        touch(battery + QStringLiteral("/Beep.wav"));
    }
    // A fatal ASSERT inside a helper returns only from the helper, not from the test that called
    // it.
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QTemporaryDir root;
    QString data, battery;
};

TEST_F(FileResolverTest, FindsBatteryNamesWhateverTheirCaseAndSeparators) {
    const FileResolver resolver(data, battery);
    struct Case {
        const char* name;
        const char* expected;  // relative to the battery folder, or null for "not found"
    };
    // Expected paths are built from the battery's own spelling, so find must return the case found
    // on disk rather than the case given. The cases cover backslashes, forward slashes, a leading
    // ".\" and a doubled separator.
    const Case cases[] = {
        {"Sounds\\Wait.wav", "Sounds/Wait.wav"},
        {"sounds\\WAIT.WAV", "Sounds/Wait.wav"},
        {"Sounds/Wait.wav", "Sounds/Wait.wav"},
        {"beep.wav", "Beep.wav"},
        {".\\Sounds\\\\wait.wav", "Sounds/Wait.wav"},
        {"Sounds\\Missing.wav", nullptr},
        {"Sounds", nullptr},  // a folder is not a file to play
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto found = resolver.find(QString::fromUtf8(c.name));
        if (c.expected) {
            ASSERT_TRUE(found.has_value()) << c.name;
            EXPECT_EQ(*found, QDir(battery).filePath(QString::fromUtf8(c.expected))) << c.name;
        } else {
            EXPECT_FALSE(found.has_value()) << c.name;
        }
    }
}

// SOUNDS/wait.WAV now exists in the data folder too, so it wins over the battery's
// Sounds/Wait.wav.
TEST_F(FileResolverTest, DataFolderComesFirstAndMissingNamesComeBackAsGiven) {
    QDir(data).mkpath(QStringLiteral("SOUNDS"));
    touch(data + QStringLiteral("/SOUNDS/wait.WAV"));
    const FileResolver resolver(data, battery);
    EXPECT_EQ(resolver.resolve(QStringLiteral("Sounds\\Wait.wav")), data + QStringLiteral("/SOUNDS/wait.WAV"));
    // Unlike find, resolve returns a name it cannot find unchanged, backslashes included, instead
    // of an empty optional.
    EXPECT_EQ(resolver.resolve(QStringLiteral("Sounds\\Gone.wav")), QStringLiteral("Sounds\\Gone.wav"));
}

TEST_F(FileResolverTest, AbsoluteNamesAreUsedAsTheyAre) {
    const FileResolver resolver(data, battery);
    const QString absolute = battery + QStringLiteral("/Beep.wav");
    // An absolute name gets no case-blind search: it is found only as spelled, so the wrong-case
    // spelling below is expected to come back empty.
    EXPECT_EQ(resolver.find(absolute), absolute);
    EXPECT_FALSE(resolver.find(battery + QStringLiteral("/beep.wav")).has_value());
    // An absolute target outside the data folder is returned as given.
    EXPECT_EQ(resolver.pathForNewFile(root.filePath(QStringLiteral("elsewhere/r.wav"))),
              root.filePath(QStringLiteral("elsewhere/r.wav")));
}

TEST_F(FileResolverTest, NewFilesGoToTheDataFolderReusingExistingSpelling) {
    touch(battery + QStringLiteral("/rec1.wav"));  // a battery file never becomes the target
    QDir(data).mkpath(QStringLiteral("Recordings"));
    touch(data + QStringLiteral("/Recordings/recband.wav"));
    const FileResolver resolver(data, battery);
    // The name exists only in the battery, yet the target is in the data folder.
    EXPECT_EQ(resolver.pathForNewFile(QStringLiteral("rec1.wav")), data + QStringLiteral("/rec1.wav"));
    EXPECT_EQ(resolver.pathForNewFile(QStringLiteral("recordings\\RecBAND.wav")),
              data + QStringLiteral("/Recordings/recband.wav"));
    // Folders that exist nowhere keep the case in which they were given.
    EXPECT_EQ(resolver.pathForNewFile(QStringLiteral("New\\Sub\\RecA.wav")), data + QStringLiteral("/New/Sub/RecA.wav"));
}

// Folders are looked into once; what changes in them afterwards is seen at the next lookup.
TEST_F(FileResolverTest, WhatChangesInAFolderAfterItWasLookedIntoIsSeenAtOnce) {
    // The copy is taken before any lookup, so anything it knows was learned through the first
    // resolver.
    const FileResolver resolver(data, battery);
    const FileResolver copy = resolver;  // shares what the first has seen
    // These two lookups list the data folder and the battery's Sounds folder; every later change
    // is made after those listings.
    EXPECT_FALSE(resolver.find(QStringLiteral("RecBAND.wav")).has_value());
    EXPECT_EQ(resolver.find(QStringLiteral("sounds\\wait.wav")), battery + QStringLiteral("/Sounds/Wait.wav"));

    touch(data + QStringLiteral("/recband.wav"));
    EXPECT_EQ(resolver.find(QStringLiteral("RecBAND.wav")), data + QStringLiteral("/recband.wav"));
    ASSERT_TRUE(QFile::rename(data + QStringLiteral("/recband.wav"), data + QStringLiteral("/RECBAND.WAV")));
    // The rename is seen through the copy, so the two share their view of the folders and that
    // view follows changes on disk.
    EXPECT_EQ(copy.find(QStringLiteral("RecBAND.wav")), data + QStringLiteral("/RECBAND.WAV"));
    EXPECT_EQ(resolver.pathForNewFile(QStringLiteral("recband.wav")), data + QStringLiteral("/RECBAND.WAV"));
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("/RECBAND.WAV")));
    EXPECT_FALSE(resolver.find(QStringLiteral("RecBAND.wav")).has_value());
    // With the file gone the given spelling is used again, not the last one seen.
    EXPECT_EQ(resolver.pathForNewFile(QStringLiteral("RecBAND.wav")), data + QStringLiteral("/RecBAND.wav"));

    // A folder of sounds put into the data folder now comes before the battery's.
    QDir(data).mkpath(QStringLiteral("SOUNDS"));
    touch(data + QStringLiteral("/SOUNDS/WAIT.wav"));
    EXPECT_EQ(resolver.find(QStringLiteral("Sounds\\Wait.wav")), data + QStringLiteral("/SOUNDS/WAIT.wav"));
    // A folder removed and made again in another case.
    ASSERT_TRUE(QDir(data + QStringLiteral("/SOUNDS")).removeRecursively());
    QDir(data).mkpath(QStringLiteral("sounds"));
    touch(data + QStringLiteral("/sounds/wait.WAV"));
    // The old SOUNDS spelling is not remembered; the new lower-case folder is found.
    EXPECT_EQ(resolver.find(QStringLiteral("Sounds\\Wait.wav")), data + QStringLiteral("/sounds/wait.WAV"));
}

}  // namespace
