// The station's full battery run headless by a subject who touches at random: the spoken-
// answer tests and the maze run from their title screens to their ends, every recording is
// left in the data folder, the recognition answers are results, and nothing goes wrong.

#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

class FullBatteryRun : public ::testing::Test {
protected:
    void SetUp() override {
        const QString input = work.filePath(QStringLiteral("input.txt"));
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The session's subject and form.
        f.write("50 key Ctrl+F1\ndialog TIniForm ok edSubject=S7 lbVersion=1\n");
        f.close();
        data = work.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        QProcess p;
        p.start(kStationProgram,
                {QStringLiteral("--headless"), QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"),
                 QStringLiteral("--config"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised/station.ini"),
                 QStringLiteral("--edition"), QStringLiteral("TControlFormBase"), QStringLiteral("--data-dir"), data,
                 QStringLiteral("--subject"), QStringLiteral("random:14"), QStringLiteral("--input"), input,
                 QStringLiteral("--run-for"), QStringLiteral("3600"),  // the closing screen waits for the operator
                 QStringLiteral("--log"), work.filePath(QStringLiteral("log.txt")), QStringLiteral("--results"),
                 work.filePath(QStringLiteral("results.txt"))});
        ASSERT_TRUE(p.waitForFinished(300000));
        exitCode = p.exitCode();
        errors = QString::fromUtf8(p.readAllStandardError());
        for (const QString& line : readLines(work.filePath(QStringLiteral("log.txt")))) log << line.section(QLatin1Char('\t'), 1);
        results = readLines(work.filePath(QStringLiteral("results.txt")));
    }
    QStringList framesEntered() const {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(QStringLiteral("Go to frame: \""))) out << line.mid(14, line.size() - 16);
        return out;
    }
    bool recorded(const QString& name) const {
        SF_INFO info{};
        SNDFILE* f = sf_open(QFile::encodeName(QDir(data).filePath(name)).constData(), SFM_READ, &info);
        if (f) sf_close(f);
        return f && info.frames > 0;
    }

    QTemporaryDir work;
    QString data;
    int exitCode = -1;
    QString errors;
    QStringList log, results;
};

TEST_F(FullBatteryRun, SpokenAnswersAndTheMazeRunFromTitleToEnd) {
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    const QStringList frames = framesEntered();
    // Each block in its order: the microphone check and list learning, the delayed part, the
    // four fluency recordings, the maze's flow control, then the end.
    QStringList expected = {"REC1title", "REC1prac", "REC1version", "REC1test1", "REC2title", "REC2version", "REC2test1",
                            "FAStitle",  "FAStestS", "FAStestA",    "FAStestF",  "FAStestAnimals", "ExeTitle", "FC_Exe",
                            "ExeDemo",   "TestFinished"};
    qsizetype at = 0;
    for (const QString& step : expected) {
        at = frames.indexOf(step, at);
        ASSERT_GE(at, 0) << step.toStdString() << " not entered in order; frames:\n" << frames.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(frames.contains(QStringLiteral("ExePrac")));

    // Nothing went wrong: no device error, no message box, no note of a cancelled window.
    // (A results line of the circle-linking test, "SAT1test1.Errors = 3", is no error.)
    const QRegularExpression error(QStringLiteral("Error(?!s = )"));
    EXPECT_TRUE(log.filter(error).isEmpty()) << log.filter(error).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("no answer queued"))) << errors.toStdString();

    // Every recording the blocks make, as a WAV file in the data folder.
    for (const char* name : {"rec1.wav", "rec2.wav", "rec3.wav", "rec4.wav", "rec5.wav", "rec6.wav", "rec7.wav",
                             "RecFACE.wav", "RecMOTHER.wav", "RecS.wav", "RecA.wav", "RecF.wav", "RecAnm.wav"}) {
        EXPECT_TRUE(recorded(QLatin1String(name))) << name;
        EXPECT_EQ(log.filter(QStringLiteral("Recording saved: \"%1\".").arg(QLatin1String(name))).size(), 1) << name;
    }
    EXPECT_TRUE(recorded(QStringLiteral("RecTest.wav")));  // the microphone check, perhaps repeated

    // The recognition: 24 answers keyed 1..24.
    const QStringList answers = results.filter(QRegularExpression(QStringLiteral("^REC2test1\t")));
    ASSERT_EQ(answers.size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^REC2test1\t%1\t(yes|no)$").arg(i + 1)).match(answers[i]).hasMatch()) << answers[i].toStdString();
}

}  // namespace
