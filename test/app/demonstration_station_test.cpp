// The station program with its own battery and no edition named: the demonstration-only
// station. Headless, with the navigation dialogs answered from the script, it plays the
// introduction, tours the twelve demonstrations, shows the closing picture, asks again, and
// ends with status 0 when the exit is chosen.

#include "headlessprogram.h"

namespace {

class DemonstrationStation : public HeadlessProgram {
protected:
    // The station's own battery, no edition named, the dialogs answered by `input`.
    RunResult runStation(const QString& input) {
        return run({QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery")}, input);
    }
};

TEST_F(DemonstrationStation, TheTourRunsTwelveDemonstrationsAndComesBackToTheDialog) {
    // Demonstration, then (after the tour and the closing picture) exit, and the exit form.
    const RunResult r = runStation(QStringLiteral("dialog TQuorvatOnlyForm 1\n"
                                                   "dialog TQuorvatOnlyForm 2\n"
                                                   "dialog TExitForm cancel\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    QStringList expected{QStringLiteral("TestWelcome"), QStringLiteral("WinControl"), QStringLiteral("PsychOnlyBlack"),
                         QStringLiteral("PsychOnlyIntro"), QStringLiteral("PsychOnlyBlack2"), QStringLiteral("PsychOnlyVideo")};
    const char* tour[][3] = {
        {"TAPtitle", "TAP1ShortDemo", "TAPBlack"}, {"RTtitle", "RTdemo", "RTBlack"},
        {"TEtitle", "TEdemo", "TEBlack"},          {"REC1title", "REC1Demo", "RECBlack"},
        {"SpotTheWordTitle", "STWdemo", "STWBlack"}, {"SOVMtitle", "SOVMdemo", "SOVMBlack"},
        {"VDStitle", "VDSdemo", "VDSBlack"},       {"VITtitle", "VIT1demo", "VITBlack"},
        {"SATtitle", "SAT2demo", "SATBlack"},      {"FAStitle", "FASDemo", "FASBlack"},
        {"WMemTitle", "WMemDemo", "WMBlack"},      {"ExeTitle", "ExeDemo", "BlackPicture"},
    };
    for (const auto& item : tour)
        for (const char* step : item) expected << QString::fromLatin1(step);
    expected << QStringLiteral("WinControl") << QStringLiteral("PsychOnlyEnd") << QStringLiteral("BlackPicture")
             << QStringLiteral("WinControl");
    EXPECT_EQ(enteredSteps(r), expected) << enteredSteps(r).join(QLatin1Char(' ')).toStdString();
    for (const QString& line : r.log) EXPECT_FALSE(line.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << line.toStdString();
}

TEST_F(DemonstrationStation, ExitAtTheFirstDialogEndsWithStatusZero) {
    const RunResult r = runStation(QStringLiteral("dialog TQuorvatOnlyForm 2\ndialog TExitForm cancel\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(enteredSteps(r), (QStringList{QStringLiteral("TestWelcome"), QStringLiteral("WinControl")}));
}

}  // namespace
