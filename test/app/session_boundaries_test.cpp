// The station program killed (kill -9) at random moments while sessions open and close in
// one data folder, start after start, as a clinic's station lives: afterwards every results
// line a session wrote is in its own results file or journal, and every file named after a
// subject holds that subject's session and no other.

#include "results/demokeys.h"
#include "results/encodedfilereader.h"
#include "results/package.h"
#include "results/sessionjournal.h"
#include "support/files.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString kProgram = kStationProgram;

// Each session: the start screen, a subject who types their ID, two seconds of speech and
// the finish screen, which leads back to the start screen and so to the next session.
const QByteArray kBattery = R"(edition: TestSessions
Tag: 0
components:
  - name: WelcomeScreen
    class: TQStart
    Caption: Welcome
    ButtonCaption: Start
    NextFrame: Who
  - name: Who
    class: TQName
    FieldCaptions: [Subject]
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
    NextFrame: WelcomeScreen
)";
constexpr int kSessionsPerRun = 6;
constexpr int kSessionMs = 10000;

QStringList wholeLines(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

QStringList decoded(const QString& path) {
    const ErrorOr<QStringList> lines = decodeEncodedFile(readFile(path), demoPrivateKey());
    EXPECT_TRUE(lines.ok()) << path.toStdString() << ": " << lines.error().toStdString();
    return lines.ok() ? lines.value() : QStringList();
}

// The subject a session's results or log lines name ("Who\tSubject\tK3s1" or "Who.Subject = K3s1").
QSet<QString> subjectsIn(const QStringList& lines) {
    static const QRegularExpression named(QStringLiteral("Who(?:\\tSubject\\t|\\.Subject = )(K\\d+s\\d+)$"));
    QSet<QString> subjects;
    for (const QString& line : lines)
        if (const auto m = named.match(line); m.hasMatch()) subjects.insert(m.captured(1));
    return subjects;
}

class SessionBoundaries : public ::testing::Test {
protected:
    SessionBoundaries() {
        QDir().mkpath(path("battery/Sounds"));
        QDir().mkpath(path("data"));
        QDir().mkpath(path("elsewhere"));
        writeFile(path("battery/battery.yaml"), kBattery);
        writeFile(path("battery/station.ini"), "[results]\npublic_key=demo\n");
        writeSilentWav(path("battery/Sounds/Empty.wav"), 100);
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString data(const QString& name) const { return path("data/" + name); }

    static QString subject(int round, int i) { return QStringLiteral("K%1s%2").arg(round).arg(i); }
    static QString version(int i) { return QString::number(i % 2 + 1); }

    // The input of one run: every third session is saved through the debriefing when the next opens.
    QString script(int round) const {
        QString s;
        if (QFile::exists(data("hot.txt"))) s += "message no\n";
        for (int i = 0; i < kSessionsPerRun; ++i) {
            if (i > 0) s += i % 3 == 0 ? "message yes\ndialog TFinalFrm ok edID=OP1\n" : "message no\n";
            s += QStringLiteral("dialog TIniForm ok edSubject=%1 lbVersion=%2\n").arg(subject(round, i), version(i));
            const int t = i * kSessionMs;
            s += QStringLiteral("%1 touch 50 75\n%2 text 0 %3\n%4 touch 50 85\n%5 touch 50 75\n")
                     .arg(t + 1000).arg(t + 2000).arg(subject(round, i)).arg(t + 2500).arg(t + 6000);
        }
        return s + "message cancel\n";
    }

    QProcess* start(int round) {
        writeFile(path(QStringLiteral("input%1.txt").arg(round)), script(round).toUtf8());
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Fallback folders stay inside the test's folder.
        env.insert("TMPDIR", path("elsewhere"));
        env.insert("XDG_DATA_HOME", path("elsewhere"));
        p->setProcessEnvironment(env);
        p->start(kProgram, {"--headless", "--battery", path("battery"), "--config", path("battery/station.ini"), "--data-dir",
                            path("data"), "--input", path(QStringLiteral("input%1.txt").arg(round)), "--run-for",
                            QString::number(kSessionsPerRun * kSessionMs / 1000 + 5), "--log", log(round), "--results",
                            results(round)});
        return p;
    }
    QString log(int round) const { return path(QStringLiteral("log%1.txt").arg(round)); }
    QString results(int round) const { return path(QStringLiteral("results%1.txt").arg(round)); }

    QTemporaryDir dir_;
};

TEST_F(SessionBoundaries, KillsWhileSessionsOpenAndCloseLoseNoLineAndMisfileNoFile) {
    constexpr int kKills = 20;
    QRandomGenerator random(20261213);
    // A run to its end gives the number of log lines to choose the moment of each kill from.
    int linesPerRun = 0;
    {
        std::unique_ptr<QProcess> p(start(0));
        ASSERT_TRUE(p->waitForFinished(60000));
        linesPerRun = int(readFile(log(0)).count('\n'));
        ASSERT_EQ(subjectsIn(wholeLines(readFile(log(0)))).size(), kSessionsPerRun) << p->readAllStandardError().toStdString();
    }
    for (int round = 1; round <= kKills; ++round) {
        std::unique_ptr<QProcess> p(start(round));
        ASSERT_TRUE(p->waitForStarted());
        if (round % 2) {
            // Any moment: after a random number of log lines.
            const int killAfter = 1 + int(random.bounded(linesPerRun));
            while (p->state() == QProcess::Running && readFile(log(round)).count('\n') < killAfter) QThread::usleep(100);
        } else {
            // In the middle of saving a session: as soon as its results file has been written
            // (every write makes a new file).
            const int saves = 1 + int(random.bounded(kSessionsPerRun));
            ino_t last = 0;
            for (int seen = 0; p->state() == QProcess::Running && seen < saves; QThread::usleep(20)) {
                struct stat st {};
                if (::stat(QFile::encodeName(data("results.pmtxt")).constData(), &st) == 0 && st.st_ino != last) {
                    last = st.st_ino;
                    ++seen;
                }
            }
        }
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished(30000);
    }

    // What each session wrote, in the order of the program's output: a session starts with
    // its date from the start screen.
    QMap<QString, QStringList> written;
    QSet<QString> recorded;  // sessions whose recording the program reported saved
    for (int round = 0; round <= kKills; ++round) {
        // A session is known by the ID its subject typed, or else by its place in the script.
        std::vector<QStringList> sessions;
        for (const QString& line : wholeLines(readFile(results(round)))) {
            if (line.startsWith("WelcomeScreen\tDate\t")) sessions.emplace_back();
            if (!sessions.empty()) sessions.back() << line;
        }
        for (int i = 0; i < int(sessions.size()); ++i) {
            const QSet<QString> named = subjectsIn(sessions[size_t(i)]);
            written[named.isEmpty() ? subject(round, i) : *named.begin()] = sessions[size_t(i)];
        }
        QString open;
        for (const QString& line : wholeLines(readFile(log(round)))) {
            if (const QSet<QString> s = subjectsIn({line}); !s.isEmpty()) open = *s.begin();
            if (line.endsWith("Recording saved: \"RecS.wav\".") && !open.isEmpty()) recorded.insert(open);
        }
    }
    ASSERT_GE(written.size(), kSessionsPerRun + 5);

    const QString plainOwner = QString::fromUtf8(readFile(data("session.txt")));
    // Results and log files, in the data folder and any fallback folder: each names one subject,
    // the one its name gives.
    QMap<QString, QStringList> filed;  // subject -> results lines of its results file
    for (const QString& root : {path("data"), path("elsewhere")}) {
        QDirIterator it(root, {"results*.pmtxt", "testlog*.txt"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QStringList lines = decoded(file);
            const QSet<QString> named = subjectsIn(lines);
            ASSERT_EQ(named.size(), 1) << file.toStdString();
            const QString who = *named.begin();
            const QString name = QFileInfo(file).fileName();
            const bool isResults = name.startsWith("results");
            if (root == path("data")) {
                const QString owner = who + "-" + version(who.section('s', 1).toInt());
                // The upload queue's copy of a session's files waits in an entry named after it.
                if (const QDir entry = QFileInfo(file).dir(); entry.exists(".files")) {
                    EXPECT_TRUE(entry.dirName().endsWith("-" + owner)) << file.toStdString();
                    continue;
                }
                if (name == "results.pmtxt" || name == "testlog.txt")
                    EXPECT_EQ(plainOwner, owner) << file.toStdString();
                else
                    EXPECT_EQ(name, (isResults ? "results-" : "testlog-") + owner + (isResults ? ".pmtxt" : ".txt"));
            }
            if (!isResults) continue;
            EXPECT_FALSE(filed.contains(who)) << "two results files of " << who.toStdString();
            filed[who] = lines;
        }
    }
    // Journals: of their own session only.
    QMap<QString, QStringList> journalled;
    for (const QString& name : QDir(path("data")).entryList({"journal-*"}, QDir::Files)) {
        const auto contents = readJournal(readFile(data(name)), demoPrivateKey());
        ASSERT_TRUE(contents.ok()) << name.toStdString();
        const QString who = name.section('-', 1, 1);
        const QStringList lines = contents.value().lines(SessionJournal::Kind::Result);
        for (const QString& named : subjectsIn(lines)) EXPECT_EQ(named, who) << name.toStdString();
        journalled[who] = lines;
    }
    // Not one line lost: every line a session wrote is in its results file or its journal.
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QStringList& lines = it.value();
        const bool inFile = filed.value(it.key()).mid(0, lines.size()) == lines;
        const bool inJournal = journalled.value(it.key()).mid(0, lines.size()) == lines;
        EXPECT_TRUE(inFile || inJournal) << it.key().toStdString() << ": " << lines.join(" | ").toStdString();
    }
    // Spoken answers: each in the folder of the session that recorded it, or still in the
    // data folder for the session opened last.
    QMap<QString, int> folders;
    for (const QString& folder : QDir(path("data")).entryList({"recordings-*"}, QDir::Dirs)) {
        const QString who = folder.mid(11).section('-', 0, 0).section(' ', 0, 0);
        ++folders[who];
    }
    const QString lastOpened = QString::fromUtf8(readFile(data("opened.txt"))).section('-', 0, 0);
    for (const QString& who : recorded) {
        const bool leftInData = who == lastOpened && QFile::exists(data("RecS.wav"));
        EXPECT_EQ(folders.value(who) + (leftInData ? 1 : 0), 1) << who.toStdString();
    }
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // Packages: each holds the results of the session it is named after.
    for (const QString& name : QDir(data("packages")).entryList({"*.pmb"}, QDir::Files)) {
        const auto records = package::read(data("packages/" + name));
        ASSERT_TRUE(records.ok()) << name.toStdString();
        for (const auto& r : records.value()) {
            if (r.name != "results.pmtxt") continue;
            const auto lines = decodeEncodedFile(r.data, demoPrivateKey());
            ASSERT_TRUE(lines.ok());
            EXPECT_EQ(subjectsIn(lines.value()), QSet<QString>{name.section('-', 0, 0)}) << name.toStdString();
        }
    }
}

// Relative to the folder the program was started in, the data folder is still one folder:
// its packages go to its own "packages/".
TEST_F(SessionBoundaries, ARelativeDataFolderKeepsItsPackagesInItsOwnPackageFolder) {
    writeFile(path("input.txt"), "dialog TIniForm ok edSubject=R1 lbVersion=1\n1000 touch 50 75\n2000 text 0 R1\n"
                                 "2500 touch 50 85\n6000 touch 50 75\nmessage yes\ndialog TFinalFrm ok edID=OP1\n");
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.start(kProgram, {"--headless", "--battery", "battery", "--config", "battery/station.ini", "--data-dir", "data", "--input",
                       "input.txt", "--run-for", "10"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(QFile::exists(data("packages/R1-1.pmb"))) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("data/data")));
}

}  // namespace
