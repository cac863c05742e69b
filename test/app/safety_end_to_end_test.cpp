// The station program as a clinic meets it when things go wrong: no results key or a bad
// one, a session killed at any moment, the next start after that, a battery that goes round
// in circles, input beyond what the program can count, and nowhere to write results.

#include "results/demokeys.h"
#include "results/sessionjournal.h"
#include "support/files.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

const QString kProgram = kStationProgram;
const QString kTool = kToolProgram;
// Battery folders under the source tree; headless() joins a battery name onto this path.
const QString kData = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data");

// The whole lines of a file (a last line without its line end is still being written).
QStringList wholeLines(const QByteArray& text) {
    // Splitting always gives one piece more than there are line ends, so removeLast drops either
    // the empty piece after a final '\n' or a line still being written; empty text gives an empty
    // list.
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// Each test gets a new temporary folder, which is removed when the test ends, so the data folders
// of different tests never meet.
class Station : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // The data folder is passed in by each caller, so one test can give every round its own
    // folder.
    QStringList headless(const QString& battery, const QString& dataDir) const {
        return {"--headless", "--battery", kData + "/" + battery, "--data-dir", dataDir};
    }
    QTemporaryDir dir_;
};

TEST_F(Station, ASupervisedBatteryWithoutAUsableKeyNeverStartsAndSaysWhatToDo) {
    // The key value is written as it stands; the test only needs the program to refuse it.
    writeFile(path("bad.ini"), "[results]\npublic_key=++2++E:QwSdOkRboUVMETjFX3D6\n");
    const struct {
        QStringList config;
        QString says;
    } cases[] = {
        {{}, QStringLiteral("No results key is set (setting results/public_key)")},
        {{"--config", path("bad.ini")}, QStringLiteral("The results key in station.ini (setting results/public_key) cannot be used")},
    };
    // Both cases (no key at all, and an unusable key) must exit with status 2, name the setting,
    // point to the keygen command, and leave no hot.txt in the data folder, which shows the
    // session never began.
    for (const auto& c : cases) {
        const ProgramOutput r = runToEnd(kProgram, headless("supervised", path("data")) + c.config +
                                                  QStringList{"--input", kData + "/supervised/input.txt"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.errors.contains(c.says)) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(QStringLiteral("tessivolta-tool keygen"))) << r.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path("data/hot.txt")));
    }
}

TEST_F(Station, TheLinesKeygenPrintsMakeAStationWhoseResultsOnlyItsKeyOpens) {
    // keygen writes the private key to owner.pem and prints to standard output the config lines
    // that hold the matching public key.
    const ProgramOutput keygen = runToEnd(kTool, {"keygen", "--out", path("owner.pem")});
    ASSERT_EQ(keygen.status, 0) << keygen.errors.toStdString();
    const QStringList printed = keygen.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0], QStringLiteral("[results]"));
    EXPECT_TRUE(printed[1].startsWith(QStringLiteral("public_key="))) << printed[1].toStdString();
    // 11 is the length of "public_key=", so the key text after it must be exactly 178 characters.
    EXPECT_EQ(printed[1].size(), 11 + 178);
    // The printed output is saved as it is, which shows it is a usable station.ini with no
    // editing.
    writeFile(path("station.ini"), keygen.out.toUtf8());

    const ProgramOutput run = runToEnd(kProgram, headless("supervised", path("data")) +
                                                QStringList{"--config", path("station.ini"), "--input",
                                                            kData + "/supervised/input.txt", "--results", path("results.txt")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // Decoding with the owner's key must give back byte for byte what the program wrote to
    // --results, and the demo key must then fail on the same file.
    const ProgramOutput decoded = runToEnd(kTool, {"decode", path("data/results.pmtxt"), "--key", path("owner.pem")});
    EXPECT_EQ(decoded.status, 0) << decoded.errors.toStdString();
    EXPECT_EQ(decoded.out.toUtf8(), readFile(path("results.txt")));
    EXPECT_NE(runToEnd(kTool, {"decode", path("data/results.pmtxt"), "--key", demoPrivateKeyPath()}).status, 0);
    // No demonstration notice with a key of the station's own.
    EXPECT_FALSE(runToEnd(kTool, {"decode", path("data/testlog.txt"), "--key", path("owner.pem")})
                     .out.contains(QStringLiteral("DEMONSTRATION")));
}

// The session is killed (kill -9) at random moments; each time its journal holds every line
// the program had finished writing, at most the one it was writing is missing, and no byte
// of the session is readable on disk without the key.
TEST_F(Station, ASessionKilledAtAnyMomentLosesAtMostTheLineBeingWritten) {
    const QString battery = kData + "/journal";
    // A fixed seed gives the same kill moments on every run, so a failing round can be repeated.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 12; ++round) {
        const QString data = path(QStringLiteral("data%1").arg(round));
        const QString logFile = path(QStringLiteral("log%1.txt").arg(round));
        const QString resultsFile = path(QStringLiteral("results%1.txt").arg(round));
        QProcess p;
        p.start(kProgram, headless("journal", data) + QStringList{"--config", battery + "/station.ini", "--input",
                                                                  battery + "/input.txt", "--subject",
                                                                  QStringLiteral("random:%1").arg(round), "--run-for",
                                                                  "2000000", "--log", logFile, "--results", resultsFile});
        ASSERT_TRUE(p.waitForStarted());
        // bounded(3000) gives 0 to 2999, so each kill comes after between 20 and 3019 log lines.
        const int killAfterLines = 20 + int(random.bounded(3000));
        while (p.state() == QProcess::Running && readFile(logFile).count('\n') < killAfterLines) QThread::usleep(200);
        // A session that finished on its own would leave no open journal to check, so that round
        // fails instead of passing without testing anything.
        ASSERT_EQ(p.state(), QProcess::Running) << "the session ended before it could be killed";
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(30000));

        // After a kill the data folder must hold exactly one journal still marked open; the
        // failure message lists every file there.
        const QStringList open = QDir(data).entryList({QStringLiteral("*.pmj.open")}, QDir::Files);
        ASSERT_EQ(open.size(), 1) << QDir(data).entryList(QDir::Files).join(' ').toStdString();
        const QByteArray bytes = readFile(QDir(data).filePath(open[0]));
        // The journal is opened with the demo private key; if it cannot be read at all, the round
        // stops here.
        const ErrorOr<JournalContents> journal = readJournal(bytes, demoPrivateKey());
        ASSERT_TRUE(journal.ok()) << journal.error().toStdString();

        const struct {
            SessionJournal::Kind kind;
            QStringList written;
        } outputs[] = {{SessionJournal::Kind::Log, wholeLines(readFile(logFile))},
                       {SessionJournal::Kind::Result, wholeLines(readFile(resultsFile))}};
        for (const auto& o : outputs) {
            const QStringList kept = journal.value().lines(o.kind);
            // The program's own output starts before the session does.
            const qsizetype start = o.kind == SessionJournal::Kind::Log && !kept.isEmpty() ? o.written.indexOf(kept.first()) : 0;
            ASSERT_GE(start, 0);
            const QStringList sessionWritten = o.written.mid(start);
            // The journal is written first: it holds all the program wrote out, and at most one line more.
            EXPECT_GE(kept.size(), sessionWritten.size()) << "round " << round;
            EXPECT_LE(kept.size(), sessionWritten.size() + 1) << "round " << round;
            EXPECT_EQ(kept.mid(0, sessionWritten.size()), sessionWritten) << "round " << round;
        }
        // These phrases appear in plain session lines, so finding any of them in the raw journal
        // bytes would mean text reached the disk unencoded.
        for (const char* plain : {"Touch at", "Numbers", "Go to frame", "DEMONSTRATION"})
            EXPECT_FALSE(bytes.contains(plain)) << plain;
    }
}

TEST_F(Station, TheNextStartKeepsTheJournalOfAKilledSessionForTheKeyHolder) {
    const QString battery = kData + "/journal";
    QProcess p;
    p.start(kProgram, headless("journal", path("data")) + QStringList{"--config", battery + "/station.ini", "--input",
                                                                      battery + "/input.txt", "--subject", "random:3",
                                                                      "--run-for", "2000000", "--log", path("log.txt")});
    ASSERT_TRUE(p.waitForStarted());
    while (p.state() == QProcess::Running && readFile(path("log.txt")).count('\n') < 200) QThread::usleep(200);
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(30000));

    // The next start, with any battery, finds it.
    const ProgramOutput next = runToEnd(kProgram, headless("tour", path("data")) + QStringList{"--run-for", "1", "--log", "-"});
    EXPECT_EQ(next.status, 0) << next.errors.toStdString();
    const QStringList kept = QDir(path("data")).entryList({QStringLiteral("journal-*.pmj")}, QDir::Files);
    // The next start renames the open journal to a closed one whose name must match exactly, and
    // it reports the new name on its output.
    ASSERT_EQ(kept, QStringList{QStringLiteral("journal-AB12-2-20260105-090000.pmj")});
    EXPECT_TRUE(next.out.contains(
        QStringLiteral("The journal of a session that did not end was found and kept as \"journal-AB12-2-20260105-090000.pmj\".")));

    const ProgramOutput decoded = runToEnd(kTool, {"decode", path("data/" + kept[0]), "--key", demoPrivateKeyPath()});
    EXPECT_EQ(decoded.status, 0) << decoded.errors.toStdString();
    // The decoded journal begins with the virtual-time stamp and a line naming the demonstration
    // key; --results gives the results lines instead, starting with the start screen's date.
    EXPECT_TRUE(decoded.out.startsWith(QStringLiteral("9h 0m 0s 0ms (0)\tResults key: the DEMONSTRATION key")));
    const ProgramOutput results = runToEnd(kTool, {"decode", path("data/" + kept[0]), "--key", demoPrivateKeyPath(), "--results"});
    EXPECT_TRUE(results.out.startsWith(QStringLiteral("WelcomeScreen\tDate\t"))) << results.out.toStdString();

    // Cut inside its last record, the decoder gives what is whole and says where it ends.
    const QByteArray whole = readFile(path("data/" + kept[0]));
    // Dropping the last 3 bytes cuts the file inside its final record.
    writeFile(path("cut.pmj"), whole.left(whole.size() - 3));
    const ProgramOutput cut = runToEnd(kTool, {"decode", path("cut.pmj"), "--key", demoPrivateKeyPath()});
    // Status 3 marks a file that was only partly decoded, unlike the 0 of a whole one.
    EXPECT_EQ(cut.status, 3);
    EXPECT_TRUE(cut.errors.contains(QStringLiteral("ends early, in the middle of a record"))) << cut.errors.toStdString();
    // What was decoded from the cut file must be a prefix of the whole decode, short by at most
    // one line.
    EXPECT_TRUE(decoded.out.startsWith(cut.out));
    EXPECT_GE(cut.out.count(QLatin1Char('\n')), decoded.out.count(QLatin1Char('\n')) - 1);
}

TEST_F(Station, ABatteryGoingRoundStepsThatTakeNoTimeStopsWithAMessage) {
    QDir().mkpath(path("circle"));
    // Each step is skipped and leads to the other, so the battery would loop forever without
    // taking any time.
    writeFile(path("circle/battery.yaml"), "edition: Circle\nTag: 1\ncomponents:\n"
                                           "  - {name: WelcomeScreen, class: TQInfo, SkipThis: true, NextFrame: Other}\n"
                                           "  - {name: Other, class: TQInfo, SkipThis: true, NextFrame: WelcomeScreen}\n");
    const ProgramOutput r = runToEnd(kProgram, {"--headless", "--battery", path("circle"), "--data-dir", path("data")});
    // Status 3 here, while bad arguments and settings elsewhere give 2.
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("the battery goes round steps that take no time"))) << r.errors.toStdString();
}

TEST_F(Station, TimesBeyondWhatTheProgramCanCountAreRefused) {
    writeFile(path("script.txt"), "# fine\n1000 touch 50 50\n2147483597 up\n2147483598 up\n");
    const struct {
        QStringList args;
        QString says;
    } cases[] = {
        {{"--input", path("script.txt")}, QStringLiteral("script.txt: line 4: the virtual time 2147483598 ms is beyond")},
        {{"--run-for", "2147484"}, QStringLiteral("--run-for 2147484 is beyond the longest run")},
        {{"--run-for", "1e300"}, QStringLiteral("is beyond the longest run")},
        {{"--run-for", "nan"}, QStringLiteral("--run-for takes a number of seconds")},
    };
    for (const auto& c : cases) {
        const ProgramOutput r = runToEnd(kProgram, headless("tour", path("data")) + c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.errors.contains(c.says)) << r.errors.toStdString();
    }
}

// Files may not grow at all (as on a full disk): nothing kills the program, and a run whose
// results no folder could take ends with a status that says so.
TEST_F(Station, WhenNothingIsWritableTheRunSaysSoInsteadOfDying) {
    QDir().mkpath(path("data"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fallback folders are sent into the data folder, so they cannot be written either and the run
    // has no folder left for its results.
    env.insert(QStringLiteral("TMPDIR"), path("data"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    p.setProcessEnvironment(env);
    // sh -c sets the file-size limit to 0 and then execs the program, with kProgram as $0 and the
    // rest as $@, so the limit applies to the program and its exit code reaches the test.
    p.start(QStringLiteral("/bin/sh"),
            {"-c", QStringLiteral("ulimit -f 0; exec \"$0\" \"$@\""), kProgram, "--headless", "--battery", kData + "/supervised",
             "--data-dir", path("data"), "--config", kData + "/supervised/station.ini", "--input",
             kData + "/supervised/input.txt"});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Growing a file past the limit raises SIGXFSZ, which by default ends a process, so a normal
    // exit shows the program survived every failed write.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // Exit code 4 means the results could not be written to any folder.
    EXPECT_EQ(p.exitCode(), 4);
    EXPECT_TRUE(p.readAllStandardError().contains("could not be written to any folder"));
}

}  // namespace
