// The Debian package as a station receives it: unpacked into a scratch root, it holds the
// program, the tool, the battery, the service and the settings; the unpacked program runs
// headless with the battery it installed; the service unit passes systemd-analyze verify.

#include "support/files.h"
#include "support/programrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString newestPackage() {
    const QDir packages(QStringLiteral(TESSIVOLTA_BINARY_DIR "/packages"));
    const QFileInfoList debs = packages.entryInfoList({QStringLiteral("tessivolta_*.deb")}, QDir::Files, QDir::Time);
    return debs.isEmpty() ? QString() : debs.first().absoluteFilePath();
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        deb = newestPackage();
        ASSERT_FALSE(deb.isEmpty()) << "no package in build/packages (the DebianPackage.build test makes it)";
        const ProgramOutput x = runToEnd(QStringLiteral("dpkg-deb"), {"-x", deb, root.path()});
        ASSERT_EQ(x.status, 0) << x.errors.toStdString();
    }
    QString at(const QString& path) const { return root.path() + path; }
    QString deb;
    QTemporaryDir root, work;
};

}  // namespace

TEST_F(DebianPackage, HoldsTheStationAndItsServiceAndDependsOnWhatItLinks) {
    for (const char* path : {"/usr/bin/tessivolta", "/usr/bin/tessivolta-tool", "/usr/lib/tessivolta/station-session"})
        EXPECT_TRUE(QFileInfo(at(path)).isExecutable()) << path;
    for (const char* path : {"/usr/share/tessivolta/battery/base.yaml", "/usr/share/tessivolta/battery/demoonly.yaml",
                             "/lib/systemd/system/tessivolta.service", "/etc/tessivolta/station.ini", "/etc/default/tessivolta",
                             "/usr/share/doc/tessivolta/copyright", "/usr/share/doc/tessivolta/changelog.gz"})
        EXPECT_TRUE(QFileInfo(at(path)).isFile()) << path;
    // The generated content came along; the tools that made it did not.
    EXPECT_FALSE(QDir(at("/usr/share/tessivolta/battery/Sounds")).entryList({"*.wav"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(at("/usr/share/tessivolta/battery/make-content")));

    const ProgramOutput fields = runToEnd(QStringLiteral("dpkg-deb"), {"-f", deb, "Package", "Depends"});
    EXPECT_TRUE(fields.out.startsWith("Package: tessivolta\n")) << fields.out.toStdString();
    for (const char* dependency : {"libqt6widgets6", "libcurl", "libmp3lame0", "xinit", "matchbox-window-manager", "adduser"})
        EXPECT_TRUE(fields.out.contains(dependency)) << dependency << " in " << fields.out.toStdString();
    const ProgramOutput conffiles = runToEnd(QStringLiteral("dpkg-deb"), {"-I", deb, "conffiles"});
    EXPECT_EQ(conffiles.out, "/etc/tessivolta/station.ini\n/etc/default/tessivolta\n");

    const QString unit = QString::fromUtf8(readFile(at("/lib/systemd/system/tessivolta.service")));
    for (const char* line : {"User=tessivolta", "Restart=always", "ExecStart=/usr/lib/tessivolta/station-session", "StateDirectory=tessivolta"})
        EXPECT_TRUE(unit.contains(line)) << line;
}

TEST_F(DebianPackage, TheUnpackedProgramRunsWithTheBatteryItInstalled) {
    // No --battery: the program finds the battery the package put beside it, from any folder.
    const ProgramOutput run = runToEnd(at("/usr/bin/tessivolta"),
                                    {"--headless", "--edition", "TControlFormDemo", "--subject", "random:7", "--run-for", "120",
                                     "--data-dir", work.filePath("data"), "--config", at("/etc/tessivolta/station.ini"), "--log",
                                     work.filePath("log.txt")},
                                    work.path());
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    const QStringList log = readLines(work.filePath("log.txt"));
    EXPECT_GE(log.filter("Go to frame: ").size(), 10) << log.join('\n').toStdString();
    // The demonstration station starts with its own dialog, only in that installed battery.
    const ProgramOutput demo = runToEnd(at("/usr/bin/tessivolta"),
                                     {"--headless", "--data-dir", work.filePath("data2"), "--config", at("/etc/tessivolta/station.ini"),
                                      "--input", QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/package/exit-demo-station.txt")},
                                     work.path());
    EXPECT_EQ(demo.status, 0) << demo.errors.toStdString();

    const ProgramOutput key = runToEnd(at("/usr/bin/tessivolta-tool"), {"keygen", "--out", work.filePath("owner.pem")}, work.path());
    EXPECT_EQ(key.status, 0) << key.errors.toStdString();
    EXPECT_TRUE(key.out.contains("public_key=")) << key.out.toStdString();
}

TEST_F(DebianPackage, TheServiceUnitVerifies) {
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze is not installed here";
    // The unit as installed, its program looked for in the scratch root.
    QString unit = QString::fromUtf8(readFile(at("/lib/systemd/system/tessivolta.service")));
    unit.replace("ExecStart=/usr/lib/tessivolta/", "ExecStart=" + at("/usr/lib/tessivolta/"));
    writeFile(work.filePath("tessivolta.service"), unit.toUtf8());
    const ProgramOutput verified = runToEnd(analyze, {"verify", work.filePath("tessivolta.service")});
    EXPECT_EQ(verified.status, 0) << verified.errors.toStdString();
    // Unknown keys and other complaints are only warnings for systemd: none is allowed here.
    EXPECT_EQ(verified.errors, QString()) << verified.errors.toStdString();
    const ProgramOutput syntax = runToEnd(QStringLiteral("sh"), {"-n", at("/usr/lib/tessivolta/station-session")});
    EXPECT_EQ(syntax.status, 0) << syntax.errors.toStdString();
}
