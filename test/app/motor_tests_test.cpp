// The motor tests in the station program run headless: a scripted subject's taps, base
// presses and trail touches give results exact to the millisecond, and the station's own
// battery runs each motor test from its title through demonstration, practice and scored test
// with a random subject and nothing wrong in the log.

#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Each test gets a fresh temporary folder; run puts the data folder under it and hands its path
// and the input script to runHeadless.
class MotorTestsProgram : public ::testing::Test {
protected:
    ProgramRun run(const QStringList& args, const QString& input) {
        return runHeadless(QStringList(args) << "--data-dir" << work.filePath(QStringLiteral("data")), work.path(), input);
    }
    // Keeps the result lines whose first tab-separated field is exactly the section, in order,
    // with each remaining tab turned to '=', so "Rhythm\tTimeout\tno" becomes "Timeout=no"; an
    // unknown section gives an empty list.
    static QStringList of(const QStringList& results, const QString& section) {
        QStringList out;
        for (const QString& line : results)
            if (line.section(QLatin1Char('\t'), 0, 0) == section) out << line.section(QLatin1Char('\t'), 1).replace(QLatin1Char('\t'), QLatin1Char('='));
        return out;
    }
    // The capture is greedy and the pattern is anchored at the line's end, so a name holding
    // quotes is taken up to the last quote.
    static QStringList framesEntered(const QStringList& log) {
        QStringList out;
        const QRegularExpression re(QStringLiteral("\\tGo to frame: \"(.*)\"\\.$"));
        for (const QString& line : log)
            if (const auto m = re.match(line); m.hasMatch()) out << m.captured(1);
        return out;
    }
    QTemporaryDir work;
};

TEST_F(MotorTestsProgram, ScriptedSubjectGivesExactResults) {
    const QString data = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/motor");
    QFile script(data + "/input.txt");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const ProgramRun r = run({"--battery", data}, QString::fromUtf8(script.readAll()));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Only ClickCount and Pause keys are kept. The figures fit pauses of 200, 1200 and 2000 ms in
    // the first part and 600, 2000 and 2900 in the second: means 1133.3 and 1833.3, sample
    // deviations 901.8 and 1159.0, over all six 1483.3 and 1004.8, so fractions are cut off.
    const QStringList speed = of(r.results, "Speed").filter(QRegularExpression("^(Click|.*Pause)"));
    EXPECT_EQ(speed, QStringList({"ClickCount=7", "AveragePause=1483", "StdevPause=1004", "MinimalPause=200", "MaximalPause=2900",
                                  "ClickCount1=4", "AveragePause1=1133", "StdevPause1=901", "MinimalPause1=200", "MaximalPause1=2000",
                                  "ClickCount2=3", "AveragePause2=1833", "StdevPause2=1159", "MinimalPause2=600", "MaximalPause2=2900"}));
    EXPECT_EQ(of(r.results, "Rhythm"), QStringList({"AveragePause=1000", "StdevOfPause=200", "Timeout=no"}));
    // From the lighting (15500, 18000) to the touch, whatever the lift-off's moment.
    EXPECT_EQ(of(r.results, "Reaction"), QStringList({"0=312", "1=457"}));
    const QStringList trail = of(r.results, "Trail");
    // 43 is TimeElapsed and Errors, then for four attempts a correct and an error block of Count,
    // Avg, Std, Min and Max (8 × 5 = 40), then Timeout; index 7 starts Attempt1's error block, 12
    // Attempt2's correct one.
    ASSERT_EQ(trail.size(), 43);
    EXPECT_EQ(trail.mid(0, 2), QStringList({"TimeElapsed=2043", "Errors=1"}));
    // With one response the deviation is N/A while mean, minimum and maximum all equal it.
    EXPECT_EQ(trail.mid(7, 5), QStringList({"Attempt1ErrCount=1", "Attempt1ErrAvgRsp=500", "Attempt1ErrStdRsp=N/A", "Attempt1ErrMinRsp=500",
                                            "Attempt1ErrMaxRsp=500"}));
    EXPECT_EQ(trail.mid(12, 5), QStringList({"Attempt2CorCount=1", "Attempt2CorAvgRsp=600", "Attempt2CorStdRsp=N/A", "Attempt2CorMinRsp=600",
                                             "Attempt2CorMaxRsp=600"}));
    EXPECT_EQ(trail.filter(QRegularExpression("Count=")).join(' '),
              "Attempt1CorCount=0 Attempt1ErrCount=1 Attempt2CorCount=1 Attempt2ErrCount=0 Attempt3CorCount=0 Attempt3ErrCount=0 "
              "Attempt4CorCount=0 Attempt4ErrCount=0");
    EXPECT_EQ(trail.last(), "Timeout=no");
}

// One menu entry of the station's battery; steps must be entered in this order, with other frames
// allowed between them.
struct Group {
    const char* key;  // the operator key of the test's menu entry
    unsigned seed;    // a subject who passes the practices
    QStringList steps;
    std::vector<std::pair<const char*, int>> written;  // scored steps and how many results each writes
};
// Lets GoogleTest name a failing parameter by its key.
void PrintTo(const Group& g, std::ostream* os) { *os << "key " << g.key; }

class BaseEditionGroup : public MotorTestsProgram, public ::testing::WithParamInterface<Group> {};

// Ctrl+F1 at 50 ms opens the session form, answered for subject R1, version 1, and the group's key
// at 1000 ms starts its test with a random subject seeded by g.seed.
TEST_P(BaseEditionGroup, RunsFromTheTitleToTheScoredTestWithARandomSubject) {
    const Group& g = GetParam();
    const ProgramRun r = run({"--battery", TESSIVOLTA_SOURCE_DIR "/battery", "--edition", "TControlFormBase", "--config",
                              TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised/station.ini", "--subject",
                       QStringLiteral("random:%1").arg(g.seed), "--run-for", "1200"},
                      QStringLiteral("50 key Ctrl+F1\ndialog TIniForm ok edSubject=R1 lbVersion=1\n1000 key %1\n").arg(QString::fromLatin1(g.key)));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList entered = framesEntered(r.log);
    qsizetype from = 0;
    // Each step is looked for from where the previous one was found, so the steps need only form a
    // subsequence of the frames entered.
    for (const QString& step : g.steps) {
        from = entered.indexOf(step, from);
        ASSERT_GE(from, 0) << step.toStdString() << " was not entered in order";
    }
    // 43 matches the size of the scripted Trail section above.
    for (const auto& [step, count] : g.written) EXPECT_EQ(of(r.results, QString::fromLatin1(step)).size(), count) << step;
    const QRegularExpression problem(QStringLiteral("MediaPlayer Error|wasn't|could not|not kept|No session is open"));
    EXPECT_TRUE(r.log.filter(problem).isEmpty()) << r.log.filter(problem).join('\n').toStdString();
}

// The TAP and RT groups run past their scored test into the next title, RTtitle and VDStitle.
INSTANTIATE_TEST_SUITE_P(
    Motor, BaseEditionGroup,
    ::testing::Values(Group{"1", 2, {"TAPtitle", "FC_TAP1", "TAP1pic1", "TAP1demo", "TAP1prac", "TAP1test1", "TAP1pic2", "TAP1test2", "RTtitle"},
                            {{"TAP1prac", 3}, {"TAP1test1", 15}, {"TAP1test2", 15}}},
                      Group{"2", 1, {"RTtitle", "FC_RT", "RTdemo", "RTprac", "RTtest", "VDStitle"}, {{"RTprac", 2}, {"RTtest", 20}}},
                      Group{"Q", 1, {"SATtitle", "FC_SAT1", "SAT1demo", "SAT1prac", "SAT1test1", "FC_SAT2", "SAT2demo", "SAT2prac", "SAT2test1"},
                            {{"SAT1test1", 43}, {"SAT2test1", 43}}}));

}  // namespace
