// The station program headless through a supervised session with a recording: its encoded
// files reach the FTP server in the subject's folder exactly as they are on the station, or,
// with no server, wait in the station's queue with "Connection Failed!" in "ftp.log" and go at
// the next start; the next session's "save them now" writes the debriefing and a package
// the tool reads back, and the package goes to the server sealed for the results key.

#include "support/files.h"
#include "support/ftpserver.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

const QString kProgram = kStationProgram;
const QString kTool = kToolProgram;
const QString kBattery = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised");
const QString kDemoPrivateKey = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/results/data/demo-private-key-NOT-FOR-REAL-USE.pem");

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

class UploadEndToEnd : public ::testing::Test {
protected:
    UploadEndToEnd() { QDir().mkpath(data()); }
    QString data(const QString& name = {}) const { return QDir(dir_.path()).filePath("data/" + name); }
    QString out(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void station(const QString& host, int port) {
        writeFile(data("station.ini"), QStringLiteral("[results]\npublic_key=demo\n[upload]\nhost=%1\nport=%2\n").arg(host).arg(port).toUtf8());
    }
    // One run of the supervised battery; `answers` are the input script's dialog lines.
    QString runSession(const QString& answers) {
        writeFile(out("input.txt"), (answers + "\n1000 touch 50 75\n3000 touch 50 75\n4000 touch 50 75\n").toUtf8());
        run(kProgram, {"--headless", "--battery", kBattery, "--data-dir", data(), "--input", out("input.txt"), "--log",
                       out("log.txt")});
        return QString::fromUtf8(readFile(out("log.txt")));
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(UploadEndToEnd, EncodedFilesReachTheSubjectsFolderThenTheNextSessionSavesThePackage) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    station("127.0.0.1", server.port());

    const QString log = runSession("dialog TIniForm ok edSubject=\"AB 12\" lbVersion=2\nmessage cancel");
    // The session's spoken answer, as its recording step leaves it in the data folder.
    writeSilentWav(data("rec1.wav"), 800);
    EXPECT_TRUE(log.contains("Upload: Success: results.pmtxt")) << log.toStdString();
    // pyftpdlib offers no TLS: with TLS only tried, the log says the files went in the clear.
    EXPECT_TRUE(log.contains("Upload: Sent in the clear: the server offers no TLS")) << log.toStdString();
    const QByteArray results = readFile(data("results.pmtxt"));
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(readFile(server.root() + "/AB12-2/results.pmtxt"), results);
    EXPECT_EQ(readFile(server.root() + "/AB12-2/testlog.txt"), readFile(data("testlog.txt")));
    EXPECT_TRUE(readFile(data("ftp.log")).endsWith("\r\n\r\nSuccess: testlog.txt")) << readFile(data("ftp.log")).toStdString();

    // The next session: the operator saves the unsaved one first.
    runSession("message yes\ndialog TFinalFrm ok edID=OP1 edComments=\"all fine\"\n"
               "dialog TIniForm ok edSubject=S8 lbVersion=1\nmessage cancel");
    const QString packagePath = data("packages/AB 12-2.pmb");
    const QString listing = QString::fromUtf8(run(kTool, {"unpack", packagePath, "--out", out("unpacked")}));
    QStringList names;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) names << line.section('\t', 0, 0);
    EXPECT_EQ(names, (QStringList{"results.pmtxt", "debrief.txt", "testlog.txt", "rec1.mp3"}));
    // Packed, the recording then moved aside for the new session.
    EXPECT_TRUE(QFile::exists(data("recordings-AB 12-2/rec1.wav")));
    EXPECT_FALSE(QFile::exists(data("rec1.wav")));
    EXPECT_EQ(readFile(out("unpacked/results.pmtxt")), results);  // the saved session's, not the new one's
    EXPECT_EQ(readFile(out("unpacked/debrief.txt")),
              "SavedAs\t\"" + packagePath.toUtf8() + "\"\nComments\t\"all fine\"\nOperatorID\tOP1\nTestsRestarted\t0\n");
    SF_INFO info{};
    SNDFILE* mp3 = sf_open(QFile::encodeName(out("unpacked/rec1.mp3")).constData(), SFM_READ, &info);
    ASSERT_NE(mp3, nullptr) << "the MP3 does not decode";
    sf_close(mp3);
    EXPECT_EQ(info.channels, 1);
    EXPECT_NEAR(double(info.frames) / info.samplerate, 0.8, 0.1);
    EXPECT_EQ(readFile(data("hot.txt")), "S8-1");
    // The second session went to its own folder.
    EXPECT_TRUE(QFile::exists(server.root() + "/S8-1/results.pmtxt"));

    // The saved session's package went to its folder too, sealed: only the key opens it, to
    // the records of the package on the station.
    const QString sealed = server.root() + "/AB12-2/AB 12-2.pmbe";
    ASSERT_TRUE(QFile::exists(sealed)) << QDir(server.root() + "/AB12-2").entryList().join(' ').toStdString();
    EXPECT_FALSE(readFile(sealed).contains(readFile(out("unpacked/debrief.txt"))));
    const ProgramOutput withoutKey = runToEnd(kTool, {"unpack", sealed});
    EXPECT_EQ(withoutKey.status, 1);
    EXPECT_TRUE(withoutKey.errors.contains("--key")) << withoutKey.errors.toStdString();
    const QString opened = QString::fromUtf8(run(kTool, {"unpack", sealed, "--key", kDemoPrivateKey, "--out", out("opened")}));
    EXPECT_EQ(opened, listing);
    for (const QString& name : names) EXPECT_EQ(readFile(out("opened/" + name)), readFile(out("unpacked/" + name))) << name.toStdString();
}

TEST_F(UploadEndToEnd, WithNoServerTheFilesWaitAndGoAtTheNextStartOldestFirst) {
    station("127.0.0.1", closedPort());
    const QString log = runSession("dialog TIniForm ok edSubject=S7 lbVersion=1\nmessage cancel");
    const QString ftpLog = QString::fromLocal8Bit(readFile(data("ftp.log")));
    EXPECT_TRUE(ftpLog.startsWith("Upload to S7-1/, try 1 (queued as ")) << ftpLog.toStdString();
    EXPECT_TRUE(ftpLog.contains("\r\n\r\nConnection Failed! (")) << ftpLog.toStdString();
    EXPECT_TRUE(log.contains("Upload: Upload to S7-1/, try 1")) << log.toStdString();
    EXPECT_TRUE(log.contains("Upload: Connection Failed!")) << log.toStdString();
    const QByteArray results = readFile(data("results.pmtxt"));
    EXPECT_GT(results.size(), 208);
    EXPECT_GT(readFile(data("testlog.txt")).size(), 208);
    EXPECT_EQ(readFile(data("hot.txt")), "S7-1");

    // The server is back: the next start sends the waiting session before the new one ends.
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    station("127.0.0.1", server.port());
    const QString next = runSession("message no\ndialog TIniForm ok edSubject=S8 lbVersion=1\nmessage cancel");
    const qsizetype retried = next.indexOf("Upload: Upload to S7-1/, try 2");
    const qsizetype newOne = next.indexOf("Upload: Upload to S8-1/, try 1");
    EXPECT_GE(retried, 0) << next.toStdString();
    EXPECT_GT(newOne, retried) << next.toStdString();
    EXPECT_EQ(readFile(server.root() + "/S7-1/results.pmtxt"), results);
    EXPECT_TRUE(QFile::exists(server.root() + "/S8-1/results.pmtxt"));
    EXPECT_TRUE(QDir(data("outbox")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(data("sent")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(UploadEndToEnd, AWaitingSessionIsTriedAgainBetweenStepsEveryFewMinutes) {
    station("127.0.0.1", closedPort());
    runSession("dialog TIniForm ok edSubject=S7 lbVersion=1\nmessage cancel");
    // The next run: tried at start; the subject then takes six minutes over one step, and the
    // queue is tried again as that step gives way to the next (retry_minutes is 5).
    writeFile(out("input.txt"), "message no\ndialog TIniForm ok edSubject=S8 lbVersion=1\nmessage cancel\n"
                                "1000 touch 50 75\n61000 touch 50 75\n"
                                "361000 touch 50 75\n362000 touch 50 75\n");
    const QString battery = QDir(dir_.path()).filePath("battery");
    QDir().mkpath(battery);
    writeFile(battery + "/battery.yaml",
              "edition: TestSupervised\nTag: 0\ncomponents:\n"
              "  - name: WelcomeScreen\n    class: TQStart\n    Caption: Welcome\n    ButtonCaption: Start\n    NextFrame: Short\n"
              "  - name: Short\n    class: TQInfo\n    Caption: One minute\n    ButtonCaption: Next\n    NextFrame: Long\n"
              "  - name: Long\n    class: TQInfo\n    Caption: Five minutes\n    ButtonCaption: Next\n    NextFrame: TestFinished\n"
              "  - name: TestFinished\n    class: TQFinish\n    Caption: Thank You!\n    ButtonCaption: Close\n");
    run(kProgram, {"--headless", "--battery", battery, "--data-dir", data(), "--input", out("input.txt"), "--log", out("log.txt")});
    const QStringList log = readLines(out("log.txt"));
    QStringList tries;
    for (const QString& line : log)
        if (line.contains("Upload: Upload to S7-1/, try ") || line.contains("Go to frame: "))
            tries << line.section('\t', 1).section(" (queued", 0, 0) + " at " + line.section(" (", 0, 0);
    EXPECT_EQ(tries, (QStringList{"Upload: Upload to S7-1/, try 2 at 9h 0m 0s 0ms",
                                  "Go to frame: \"Short\". at 9h 0m 1s 0ms",
                                  "Go to frame: \"Long\". at 9h 1m 1s 0ms",
                                  "Go to frame: \"TestFinished\". at 9h 6m 1s 0ms",
                                  "Upload: Upload to S7-1/, try 3 at 9h 6m 1s 0ms",
                                  "Upload: Upload to S7-1/, try 4 at 9h 6m 1s 0ms"}))
        << tries.join('\n').toStdString();
}

TEST_F(UploadEndToEnd, UploadSettingsThatCannotBeUsedStopTheStationWithTheReason) {
    struct Case {
        const char* lines;
        const char* reason;
    };
    for (const Case& c : {Case{"tls=maybe", "upload/tls is \"maybe\": it takes required, try or off"},
                          Case{"ca_file=/nonexistent/clinic-ca.pem", "upload/ca_file /nonexistent/clinic-ca.pem cannot be read"}}) {
        SCOPED_TRACE(c.lines);
        writeFile(data("station.ini"), QStringLiteral("[results]\npublic_key=demo\n[upload]\nhost=127.0.0.1\n%1\n").arg(c.lines).toUtf8());
        const ProgramOutput r = runToEnd(kProgram, {"--headless", "--battery", kBattery, "--data-dir", data(), "--run-for", "1"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.errors.contains(c.reason)) << r.errors.toStdString();
    }
}
