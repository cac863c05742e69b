// The station program run headless, as a researcher or a test script would run it: the log
// and results lines it prints, its exit status, and its errors for bad input.

#include "headlessprogram.h"
#include "support/files.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

TEST_F(HeadlessProgram, PressesAndTimeOutsGiveTheExactLogAndResults) {
    const ProgramRun r = run(tour(), QStringLiteral("1000 touch 50 75\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList expectedLog{
        QStringLiteral("9h 0m 0s 200ms (0)\tStopPlay Default"),  // the welcome screen's intro ends
        QStringLiteral("9h 0m 0s 201ms (1)\tStopPlay Default"),  // its 1 ms time-out
        QStringLiteral("9h 0m 0s 201ms (0)\tGo to frame: \"Start\"."),
        QStringLiteral("9h 0m 0s 201ms (0)\tGo to frame: \"First\"."),
        QStringLiteral("9h 0m 0s 201ms (0)\tSetButton: \"Continue\" at 409, 537 of size 205 by 77."),
        QStringLiteral("9h 0m 0s 201ms (0)\tFirst.Date = 05/01/2026"),  // written after First was entered
        QStringLiteral("9h 0m 0s 201ms (0)\tFirst.Time = 09:00:00"),
        QStringLiteral("9h 0m 1s 0ms (799)\tTouch at (512, 576)."),
        QStringLiteral("9h 0m 1s 0ms (0)\tStopPlay Default"),  // the press kills the time-out
        QStringLiteral("9h 0m 1s 50ms (50)\tRelease at (512, 576)."),
        QStringLiteral("9h 0m 1s 200ms (150)\tStopPlay Default"),  // the farewell message ends
        QStringLiteral("9h 0m 1s 200ms (0)\tGo to frame: \"Second\"."),
        QStringLiteral("9h 0m 1s 400ms (200)\tStopPlay Default"),  // Second's intro ends
        QStringLiteral("9h 0m 1s 400ms (0)\tSetButton: \"Continue\" at 409, 537 of size 205 by 77."),
        QStringLiteral("9h 0m 4s 400ms (3000)\tStopPlay Default"),  // Second times out, no AfterTimeout
        QStringLiteral("9h 0m 4s 400ms (0)\tSetButton: \"Continue\" at 409, 537 of size 205 by 77."),
        QStringLiteral("9h 0m 4s 400ms (0)\tGo to frame: \"Done\"."),
        QStringLiteral("9h 0m 4s 400ms (0)\tDone.Date = 05/01/2026"),
        QStringLiteral("9h 0m 4s 400ms (0)\tDone.Time = 09:00:04"),
        QStringLiteral("9h 0m 5s 400ms (1000)\tStopPlay Default"),  // the finish screen's time-out ends the run
    };
    EXPECT_EQ(r.log, expectedLog);
    EXPECT_EQ(r.results, QStringList({QStringLiteral("First\tDate\t05/01/2026"), QStringLiteral("First\tTime\t09:00:00"),
                                      QStringLiteral("Done\tDate\t05/01/2026"), QStringLiteral("Done\tTime\t09:00:04")}));
}

TEST_F(HeadlessProgram, ATimeOutWithAfterTimeoutTakesItsTransit) {
    const ProgramRun r = run(tour() << QStringLiteral("--run-for") << QStringLiteral("6"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList tail = r.log.mid(7, 6);
    EXPECT_EQ(tail, QStringList({
                        QStringLiteral("9h 0m 5s 201ms (5000)\tStopPlay Default"),
                        QStringLiteral("9h 0m 5s 201ms (0)\tSetButton: \"Continue\" at 409, 537 of size 205 by 77."),
                        QStringLiteral("9h 0m 5s 501ms (300)\tStopPlay Default"),  // the transit's message
                        QStringLiteral("9h 0m 5s 501ms (0)\tGo to frame: \"Second\"."),
                        // entered with skip-intro: straight to its screen
                        QStringLiteral("9h 0m 5s 501ms (0)\tSetButton: \"Continue\" at 409, 537 of size 205 by 77."),
                    }));
    EXPECT_EQ(r.log.size(), 12);
}

TEST_F(HeadlessProgram, BadInputStopsWithItsLineNumber) {
    const ProgramRun r = run(tour(), QStringLiteral("# fine\n100 touch 50 75\n200 tuch 1 2\n"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("line 3: unknown event \"tuch\""))) << r.errors.toStdString();
}

TEST_F(HeadlessProgram, ABrokenBatteryNamesFileAndLine) {
    QFile f(work.filePath(QStringLiteral("broken.yaml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edition: Broken\ncomponents:\n  - name: A\n    class: TQInfo\n    Timeout: never\n");
    f.close();
    const ProgramRun r = run({QStringLiteral("--battery"), work.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("broken.yaml:5: TQInfo.Timeout expects a whole number"))) << r.errors.toStdString();
}

TEST_F(HeadlessProgram, AWaitingBatterySaysSo) {
    QFile f(work.filePath(QStringLiteral("wait.yaml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edition: Wait\nTag: 1\ncomponents:\n  - name: WelcomeScreen\n    class: TQInfo\n");
    f.close();
    const ProgramRun r = run({QStringLiteral("--battery"), work.path()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.errors.contains(QStringLiteral("waiting for a response"))) << r.errors.toStdString();
    const ProgramRun pressed = run({QStringLiteral("--battery"), work.path()}, QStringLiteral("700 touch 50 75\n"));
    EXPECT_EQ(pressed.exitCode, 0) << pressed.errors.toStdString();
}

}  // namespace

namespace {

// The station's battery with one more edition file beside it (links, so the generated
// sounds are found where the battery names them).
TEST_F(HeadlessProgram, SequenceGroupsRunFromTitleToScoredTestForARandomSubject) {
    const RunResult r = run(stationBatteryWith(QStringLiteral("TestSequenceGroups"),
                                               QString::fromUtf8(readFile(QStringLiteral(TESSIVOLTA_SOURCE_DIR
                                                                                         "/test/app/data/sequencegroups/sequencegroups.yaml")))) +
                            QStringList{QStringLiteral("--subject"), QStringLiteral("random:12"), QStringLiteral("--run-for"), QStringLiteral("3600")});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Each group's steps, in this order (a practice may be repeated in between).
    const QStringList entered = enteredSteps(r);
    const QStringList steps{"TEtitle",   "TEdemo",     "TEprac",   "TEversion", "TEtest",     "SOVMtitle", "SOVMdemo",
                            "SOVMprac",  "SOVMversion", "SOVMtest", "VITtitle",  "VIT1demo",   "VIT1prac",  "VIT1version",
                            "VIT1test",  "VIT2demo",   "VIT2prac", "VIT2version", "VIT2test",  "WMemTitle", "WMemDemo",
                            "WMemPrac",  "WMemVersion", "WMemTest", "TestFinished"};
    qsizetype from = 0;
    for (const QString& step : steps) {
        while (from < entered.size() && !entered[from].startsWith(step)) ++from;
        EXPECT_LT(from, entered.size()) << "never entered " << step.toStdString() << " in order; entered:\n"
                                        << entered.join(QLatin1Char('\n')).toStdString();
    }
    // Every scored test wrote its results.
    for (const char* key : {"^TEtest[12]\tTrial12\t([1-9]|1[0-2])$", "^SOVMtest[12]\tLongestCorrect\t\\d+$",
                            "^VIT1test[12]\tTimeout\t(yes|no)$", "^VIT2test[12]\tAttempt4ErrMaxRsp\t", "^WMemTest[12]\tTargetOffset1\t\\d+$"})
        EXPECT_FALSE(r.results.filter(QRegularExpression(QString::fromLatin1(key))).isEmpty()) << key;
    // No step met a missing sound or any other error on the way.
    EXPECT_EQ(r.log.filter(QRegularExpression(QStringLiteral("Error(?!s = )|wasn't|not found|No session"))), QStringList());
}

}  // namespace
