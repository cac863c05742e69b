// The station's full battery run headless in a supervised session opened from the menu, by a
// subject who taps at random: every step of the word recognition and effort check groups
// is entered in order, each scored test writes its results, and the log holds no error.

#include "headlessprogram.h"

namespace {

class RandomSubjectTour : public HeadlessProgram {};

TEST_F(RandomSubjectTour, AnswerButtonTestsRunFromTitleToScoredTestWithoutErrors) {
    const RunResult r = run({QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"), QStringLiteral("--edition"),
                             QStringLiteral("TControlFormBase"), QStringLiteral("--subject"), QStringLiteral("random:1"),
                             QStringLiteral("--run-for"), QStringLiteral("3600"), QStringLiteral("--config"),
                             QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised/station.ini")},
                            QStringLiteral("50 key Ctrl+F1\ndialog TIniForm ok edSubject=R1 lbVersion=1\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList entered = enteredSteps(r);
    for (const QString& line : r.log) {
        // Results echoed to the log ("SAT1test1.Errors = 3") are not errors of the run.
        static const QRegularExpression resultEcho(QStringLiteral("^\\w+\\.\\w+ = "));
        if (!resultEcho.match(line.section(QLatin1Char('\t'), 1)).hasMatch())
            EXPECT_FALSE(line.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << line.toStdString();
    }
    auto inOrder = [&](const QStringList& steps) {
        qsizetype from = 0;
        for (const QString& s : steps) {
            from = entered.indexOf(s, from);
            if (from < 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(inOrder({"SpotTheWordTitle", "FC_STW", "STWdemo", "SpotTheWordPrac", "STWVersion", "SpotTheWordTest1", "SOVMtitle"}))
        << entered.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(inOrder({"MALtitle", "FC_MAL", "MALdemo", "MALprac", "MALcontrol", "MALtest1", "MALtest2", "VITtitle"}))
        << entered.join(QLatin1Char(' ')).toStdString();
    // Twenty items of two results each, and the effort check's total.
    EXPECT_EQ(r.results.filter(QRegularExpression(QStringLiteral("^SpotTheWordTest1\tResponse(Time)? \\d+\t"))).size(), 40);
    EXPECT_EQ(r.results.filter(QRegularExpression(QStringLiteral("^MALtest1\tNumberCorrect\t[0-5]$"))).size(), 1);
}

}  // namespace
