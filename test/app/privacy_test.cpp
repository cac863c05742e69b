// The station program on a computer with other accounts: what it leaves of a session (results,
// recordings, the debriefing, packages, logs) is for the station's user alone whatever the
// umask; settings and a data folder that let others in are said at start; no core dump.

#include "support/files.h"
#include "support/programrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// The umask a station is often started with, for the length of a test.
class Umask {
public:
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }

private:
    mode_t before_;
};

// A supervised battery whose one step records the subject's voice.
constexpr char kRecordingBattery[] = R"(edition: RecordingSession
Tag: 0
components:
  - name: WelcomeScreen
    class: TQStart
    Caption: Welcome
    ButtonCaption: Start
    NextFrame: Speak
  - name: Speak
    class: TQPlainRecording
    RecordingFile: RecS.wav
    RecordingTime: 2000
    NextFrame: TestFinished
  - name: TestFinished
    class: TQFinish
    Caption: Thank You!
    ButtonCaption: Close
)";

class StationPrivacy : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(root.path()).filePath(name); }
    // The station's battery folder (its sounds) with the recording battery beside it.
    QString recordingBattery() {
        const QString battery = path(QStringLiteral("battery"));
        QDir().mkpath(battery);
        const QDir station(QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"));
        QFile::link(station.filePath(QStringLiteral("Sounds")), QDir(battery).filePath(QStringLiteral("Sounds")));
        writeFile(QDir(battery).filePath(QStringLiteral("battery.yaml")), kRecordingBattery);
        return battery;
    }
    ProgramRun station(const QStringList& args, const QString& input) {
        return runHeadless(QStringList(args) << QStringLiteral("--data-dir") << path(QStringLiteral("data")), root.path(), input);
    }

    QTemporaryDir root;
};

}  // namespace

TEST_F(StationPrivacy, ASupervisedSessionWithARecordingAndADebriefingLeavesNothingOthersCanOpen) {
    const Umask usual(022);
    writeFile(path("station.ini"), "[results]\npublic_key=demo\n");
    ::chmod(QFile::encodeName(path("station.ini")).constData(), 0600);
    const QStringList args{QStringLiteral("--battery"), recordingBattery(), QStringLiteral("--config"), path("station.ini")};
    const QString session = QStringLiteral("1000 touch 50 75\n8000 touch 50 75\n");
    // The data folder does not exist yet: the station makes it.
    ProgramRun first = station(args, "dialog TIniForm ok edSubject=S7 lbVersion=1\nmessage cancel\n" + session);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    // The next session saves this one first; the comment holds a tab pasted with it.
    ProgramRun second = station(args, "message yes\ndialog TFinalFrm ok edID=OP1 edComments=\"calm\tOperatorID\tX\"\n"
                                      "dialog TIniForm ok edSubject=S8 lbVersion=2\nmessage cancel\n" + session);
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();

    // What the two sessions must have left, so that the check below is not of an empty folder.
    const QString data = path("data");
    for (const char* name : {"", "hot.txt", "session.txt", "results.pmtxt", "testlog.txt", "results-S7-1.pmtxt",
                             "testlog-S7-1.txt", "ftp.log", "debrief.txt", "RecS.wav", "recordings-S7-1",
                             "recordings-S7-1/RecS.wav", "packages", "packages/S7-1.pmb"})
        EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(name))) << name;
    QStringList open, mp3s;
    for (const QString& file : {path("log.txt"), path("results.txt"), data})
        if (modeOf(file) & 077) open << QStringLiteral("%1 %2").arg(modeOf(file), 4, 8, QLatin1Char('0')).arg(file);
    for (QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (modeOf(file) & 077) open << QStringLiteral("%1 %2").arg(modeOf(file), 4, 8, QLatin1Char('0')).arg(file);
        if (file.endsWith(QLatin1String(".mp3"))) mp3s << file;
    }
    EXPECT_TRUE(open.isEmpty()) << open.join('\n').toStdString();
    // The package holds the recording as MP3; no other copy is left.
    EXPECT_TRUE(mp3s.isEmpty()) << mp3s.join('\n').toStdString();

    // The tab stayed inside its field: one line per field, as the package holds it.
    const ProgramOutput unpacked =
        runToEnd(kToolProgram, {"unpack", QDir(data).filePath("packages/S7-1.pmb"), "--out", path("unpacked")});
    ASSERT_EQ(unpacked.status, 0) << unpacked.errors.toStdString();
    EXPECT_EQ(readLines(path("unpacked/debrief.txt")),
              (QStringList{"SavedAs\t\"" + QDir(data).filePath("packages/S7-1.pmb") + "\"", "Comments\t\"calm OperatorID X\"",
                           "OperatorID\tOP1", "TestsRestarted\t0"}));
}

// Settings holding a secret that others can read, and a data folder they can list or enter,
// are said once at start, in the log and on standard error, naming the file and its mode.
TEST_F(StationPrivacy, SettingsAndADataFolderOthersCanReadAreSaidOnceAtStart) {
    const Umask usual(022);
    struct Case {
        const char* settings;
        mode_t iniMode, dataMode;
        QStringList says;  // in the one notice; empty: no notice
    };
    const QString ini = path("station.ini"), data = path("data");
    const std::vector<Case> cases{
        {"[control]\nsecret=Kx7#pQ2w\n[operator]\npassword=PW\n", 0644, 0700,
         {"\"" + ini + "\"", "the control-link secret and the operator password", "(mode 0644)", "chmod 600 \"" + ini + "\""}},
        {"[upload]\nhost=ftp.example.org\npassword=pw\n", 0604, 0700, {"the FTP password", "(mode 0604)"}},
        {"[control]\nsecret=Kx7#pQ2w\n[operator]\npassword=PW\n", 0600, 0700, {}},
        {"[upload]\nhost=ftp.example.org\n", 0644, 0700, {}},
        {"", 0600, 0750, {"the data folder \"" + data + "\"", "(mode 0750)", "chmod 700 \"" + data + "\""}},
    };
    const QString supervised = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised");
    for (const Case& c : cases) {
        writeFile(ini, QByteArray("[results]\npublic_key=demo\n") + c.settings);
        ::chmod(QFile::encodeName(ini).constData(), c.iniMode);
        QDir(data).removeRecursively();  // each case a fresh station
        QDir().mkpath(data);
        ::chmod(QFile::encodeName(data).constData(), c.dataMode);
        const ProgramRun r = station({"--battery", supervised, "--config", ini}, QString::fromUtf8(readFile(supervised + "/input.txt")));
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        const QStringList notices = r.errors.split('\n').filter("other users of this computer", Qt::CaseInsensitive);
        const QStringList logged = r.log.filter("other users of this computer", Qt::CaseInsensitive);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(notices.isEmpty() && logged.isEmpty()) << c.settings << r.errors.toStdString();
            continue;
        }
        ASSERT_EQ(notices.size(), 1) << c.settings << r.errors.toStdString();
        EXPECT_EQ(logged.size(), 1) << c.settings;
        for (const QString& part : c.says) EXPECT_TRUE(notices[0].contains(part)) << notices[0].toStdString() << " lacks " << part.toStdString();
    }
}

// A crash would write the station's secrets and the session's results into a core file: the
// station allows none unless a developer asks for them with --core-dumps.
TEST_F(StationPrivacy, NoCoreDumpUnlessADeveloperAsks) {
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
    struct rlimit allowed = before;
    allowed.rlim_cur = before.rlim_max;
    ::setrlimit(RLIMIT_CORE, &allowed);
    struct rlimit inherited;
    ::getrlimit(RLIMIT_CORE, &inherited);
    if (inherited.rlim_cur == 0) {
        ::setrlimit(RLIMIT_CORE, &before);
        GTEST_SKIP() << "core dumps cannot be allowed here, so the station's own limit shows nothing";
    }
    writeFile(path("battery.yaml"), "edition: Wait\nTag: 1\ncomponents:\n  - name: WelcomeScreen\n    class: TQInfo\n"
                                    "    Timeout: 20000\n    ButtonVisible: false\n");
    // The core size limit of the running station, as /proc shows it: "soft hard".
    auto limitOfStation = [this](const QStringList& extra) {
        QProcess p;
        // The screenshot shows the station is under way, its start-up done.
        const QString shot = path("shot.png");
        QFile::remove(shot);
        p.start(kStationProgram, QStringList{"--headless", "--real-time", "--run-for", "20", "--battery", root.path(),
                                              "--data-dir", path("data"), "--screenshot", "100:" + shot} + extra);
        QString limit;
        const QDeadlineTimer deadline(20000);
        while (p.state() != QProcess::NotRunning && !QFile::exists(shot) && !deadline.hasExpired()) QThread::msleep(20);
        for (const QString& line : readLines(QStringLiteral("/proc/%1/limits").arg(p.processId())))
            if (line.startsWith("Max core file size")) limit = line.mid(26).simplified().section(' ', 0, 1);
        p.kill();
        p.waitForFinished();
        return limit;
    };
    const QString forbidden = limitOfStation({});
    const QString asked = limitOfStation({"--core-dumps"});
    ::setrlimit(RLIMIT_CORE, &before);
    EXPECT_EQ(forbidden, "0 0");
    EXPECT_NE(asked, "0 0");
    EXPECT_FALSE(asked.isEmpty());
}
