// The station program with its own battery and no edition named: the demonstration-only
// station. Headless, with the navigation dialogs answered from the script, it plays the
// introduction, tours the twelve demonstrations, shows the closing picture, asks again, and
// ends with status 0 when the exit is chosen.

#include "support/hostfixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

struct StationRun {
    int exitCode = -1;
    QStringList frames;  // the steps entered, in order
    QStringList log;
    QString errors;
};

StationRun runStation(const QString& input) {
    QTemporaryDir work;
    QFile script(work.filePath(QStringLiteral("input.txt")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(input.toUtf8());
    script.close();
    const QString logFile = work.filePath(QStringLiteral("log.txt"));
    QProcess p;
    p.start(QStringLiteral(TESSIVOLTA_BINARY_DIR "/src/app/tessivolta"),
            {QStringLiteral("--headless"), QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"),
             QStringLiteral("--data-dir"), work.path(), QStringLiteral("--input"), script.fileName(), QStringLiteral("--log"),
             logFile});
    EXPECT_TRUE(p.waitForFinished(120000));
    StationRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    QFile f(logFile);
    if (f.open(QIODevice::ReadOnly)) r.log = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : r.log) {
        const qsizetype at = line.indexOf(QStringLiteral("Go to frame: \""));
        if (at >= 0) r.frames << line.mid(at + 14).chopped(2);
    }
    return r;
}

TEST(DemonstrationStation, TheTourRunsTwelveDemonstrationsAndComesBackToTheDialog) {
    // Demonstration, then (after the tour and the closing picture) exit, and the exit form.
    const StationRun r = runStation(QStringLiteral("dialog TQuorvatOnlyForm 1\n"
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
    EXPECT_EQ(r.frames, expected) << r.frames.join(QLatin1Char(' ')).toStdString();
    for (const QString& line : r.log) EXPECT_FALSE(line.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << line.toStdString();
}

TEST(DemonstrationStation, ExitAtTheFirstDialogEndsWithStatusZero) {
    const StationRun r = runStation(QStringLiteral("dialog TQuorvatOnlyForm 2\ndialog TExitForm cancel\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.frames, (QStringList{QStringLiteral("TestWelcome"), QStringLiteral("WinControl")}));
}

}  // namespace
