// The full battery and the two editions built on it, as a clinic runs them: the operator opens
// a supervised session from the menu and a subject who taps at random works through every
// test group, in the edition's order, to the end of the session. A random subject fails some
// practices (it cannot repeat a digit sequence), and the battery then rightly skips that
// scored test; so each edition is run a second time with every practice counted as passed,
// and the results file the station saved, decoded with the results key, must then hold every
// scored test's section and every spoken answer its recording.

#include "headlessprogram.h"
#include "results/demokeys.h"

namespace {

// One sequencer of a test group (a flow control, or none where the group's steps are chained)
// and what its scored run leaves: results sections of these steps (version A, the one the
// session runs), recordings in the data folder, and steps whose run only the session log
// shows (the maze writes no results; its moves are logged).
struct Scored {
    const char* sequencer;
    QStringList sections;
    QStringList recordings = {};
    QStringList loggedOnly = {};
};

struct EditionCase {
    const char* edition;
    QStringList titles;  // the title screens in the session's order, then its closing step
    std::vector<Scored> scored;
};
void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.edition; }

const std::vector<Scored> kFullBatteryScored{
    {"FC_TAP1", {"TAP1test1", "TAP1test2"}},
    {"FC_RT", {"RTtest"}},
    {"FC_TE", {"TEtest1"}},
    {"", {}, {"rec1.wav", "rec2.wav", "rec3.wav", "rec4.wav", "rec5.wav", "rec6.wav"}},
    {"FC_STW", {"SpotTheWordTest1"}},
    {"FC_SOVM", {"SOVMtest1"}},
    {"FC_VDS", {"VDStest1"}},
    {"FC_RVDS", {"RVDStest1"}},
    {"FC_MAL", {"MALtest1"}},
    {"FC_VIT1", {"VIT1test1"}},
    {"FC_VIT2", {"VIT2test1"}},
    {"FC_SAT1", {"SAT1test1"}},
    {"FC_SAT2", {"SAT2test1"}},
    {"", {"REC2test1"}, {"rec7.wav"}},
    {"", {}, {"RecS.wav", "RecA.wav", "RecF.wav", "RecAnm.wav"}},
    {"FC_WMem", {"WMemTest1"}},
    {"FC_Exe", {}, {}, {"ExeTest1"}},
};

const QStringList kFullBatteryTitles{"TAPtitle", "RTtitle",   "TEtitle",  "REC1title", "SpotTheWordTitle", "SOVMtitle",
                                     "VDStitle", "RVDStitle", "MALtitle", "VITtitle",  "SATtitle",         "REC2title",
                                     "FAStitle", "WMemTitle", "ExeTitle", "TestFinished"};

// The station battery leaves out the number-selection test and closes with the questionnaire.
std::vector<Scored> withoutNumberSelection(std::vector<Scored> scored) {
    std::erase_if(scored, [](const Scored& s) { return QLatin1String(s.sequencer) == QLatin1String("FC_MAL"); });
    return scored;
}
QStringList stationTitles() {
    QStringList titles = kFullBatteryTitles;
    titles.removeAll(QStringLiteral("MALtitle"));
    titles.insert(titles.indexOf(QStringLiteral("TestFinished")), QStringLiteral("QuestionnaireTitle"));
    return titles;
}

class FullBatterySession : public HeadlessProgram, public ::testing::WithParamInterface<EditionCase> {
protected:
    // A supervised session of subject R1, version A, opened by the operator from the menu
    // (Ctrl+F1 with no session open goes straight to its first entry).
    RunResult runSession(const QStringList& battery) {
        return run(battery + QStringList{QStringLiteral("--subject"), QStringLiteral("random:3"), QStringLiteral("--run-for"),
                                         QStringLiteral("7200"), QStringLiteral("--config"),
                                         QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised/station.ini")},
                   QStringLiteral("50 key Ctrl+F1\ndialog TIniForm ok edSubject=R1 lbVersion=1\n"));
    }
    // A file the station saved for the session (results.pmtxt, testlog.txt), decoded with the
    // results key.
    QStringList saved(const QString& file) {
        const ProgramOutput decoded =
            runToEnd(kToolProgram, {QStringLiteral("decode"), QDir(work.path()).filePath(file), QStringLiteral("--key"), demoPrivateKeyPath()});
        EXPECT_EQ(decoded.status, 0) << decoded.errors.toStdString();
        return decoded.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool hasSection(const QStringList& results, const QString& step) {
        return !results.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(step) + QLatin1Char('\t'))).isEmpty();
    }
};

TEST_P(FullBatterySession, EveryGroupInOrderToTheEndOfTheSession) {
    const EditionCase& c = GetParam();
    const RunResult r = runSession({QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"), QStringLiteral("--edition"),
                                    QString::fromLatin1(c.edition)});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.log.filter(QRegularExpression(QStringLiteral("Error(?!s = )|wasn't|not found|No session"))), QStringList());

    const QStringList steps = enteredSteps(r);
    const QString trail = steps.join(QLatin1Char(' '));
    qsizetype from = steps.indexOf(QStringLiteral("TestWelcome"));
    ASSERT_GE(from, 0) << trail.toStdString();
    for (const QString& title : c.titles) {
        const qsizetype at = steps.indexOf(title, from);
        ASSERT_GT(at, from) << title.toStdString() << " not entered after " << steps.value(from).toStdString() << ":\n"
                            << trail.toStdString();
        EXPECT_EQ(steps.count(title), 1) << title.toStdString();
        from = at;
    }
    // Whatever scored test the subject got to wrote its results, and the session was saved.
    const QStringList results = saved(QStringLiteral("results.pmtxt"));
    for (const QString& step : {QStringLiteral("TestWelcome"), QStringLiteral("TestFinished")}) EXPECT_TRUE(hasSection(results, step));
    for (const Scored& s : c.scored)
        for (const QString& step : s.sections)
            if (steps.contains(step)) EXPECT_TRUE(hasSection(results, step)) << step.toStdString();
}

TEST_P(FullBatterySession, WithEveryPracticePassedEachScoredTestIsSaved) {
    const EditionCase& c = GetParam();
    QString edition = QStringLiteral("edition: PracticeAlwaysPassed\ninherits: %1\ncomponents:\n").arg(QString::fromLatin1(c.edition));
    for (const Scored& s : c.scored)
        if (*s.sequencer)
            edition += QStringLiteral("  - name: %1\n    inherited: true\n    MinPracticeScore: 0\n    MinPracticeTrials: 0\n")
                           .arg(QString::fromLatin1(s.sequencer));
    const RunResult r = runSession(stationBatteryWith(QStringLiteral("PracticeAlwaysPassed"), edition));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList steps = enteredSteps(r);
    ASSERT_TRUE(steps.contains(QStringLiteral("TestFinished"))) << steps.join(QLatin1Char(' ')).toStdString();

    const QStringList results = saved(QStringLiteral("results.pmtxt"));
    const QStringList log = saved(QStringLiteral("testlog.txt"));
    for (const Scored& s : c.scored) {
        for (const QString& step : s.loggedOnly)
            EXPECT_FALSE(log.filter(QStringLiteral("Go to frame: \"%1\".").arg(step)).isEmpty()) << step.toStdString();
        for (const QString& step : s.sections)
            EXPECT_TRUE(hasSection(results, step)) << c.edition << ": no results from " << step.toStdString();
        for (const QString& file : s.recordings) {
            const QFileInfo recording(QDir(work.path()).filePath(file));
            EXPECT_GT(recording.size(), 44) << file.toStdString() << ": no recording beyond its header";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, FullBatterySession,
                         ::testing::Values(EditionCase{"TControlFormBase", kFullBatteryTitles, kFullBatteryScored},
                                           EditionCase{"TControlFormCore", kFullBatteryTitles, kFullBatteryScored},
                                           EditionCase{"TControlFormStal", stationTitles(), withoutNumberSelection(kFullBatteryScored)}),
                         [](const ::testing::TestParamInfo<EditionCase>& info) { return std::string(info.param.edition + 12); });

}  // namespace
