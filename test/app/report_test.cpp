// tessivolta-tool report over a small study: sessions made by the station program and by
// the station's own encoder, read back as tables and pages; broken files are named and the
// rest of the study is still reported.

#include "results/demokey.h"
#include "results/demokeys.h"
#include "results/encodedfile.h"
#include "results/package.h"
#include "results/sessionjournal.h"
#include "support/files.h"
#include "support/hostfixture.h"
#include "support/programrun.h"
#include "studyreport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace {

using namespace studyreport;

// The scored session the station would have written for subject "CD, 3", session 1: the
// figures of its summary are known from its lines.
const QStringList kScored{
    "TestWelcome\tDate\t05/01/2026", "TestWelcome\tTime\t10:15:00",
    "VDStest1\tTrialsAttempted\t9", "VDStest1\tNumberCorrect\t7", "VDStest1\tLongestCorrect\t6",
    "RVDStest2\tTrialsAttempted\t6", "RVDStest2\tNumberCorrect\t3", "RVDStest2\tLongestCorrect\t4",
    "TAP1test1\tClickCount\t57", "TAP1test1\tAveragePause\t170", "TAP1test1\tClickCount1\t30", "TAP1test1\tClickCount2\t27",
    "RTtest\t0\t400", "RTtest\t1\t500", "RTtest\t2\t450", "RTtest\t3\t705", "RTtest\t4\t300", "RTtest\t5\t480",
    "MALtest1\tNumberCorrect\t10", "MALtest2\tNumberCorrect\t9", "MALtest3\tNumberCorrect\t8",
    "SAT1test1\tTimeElapsed\t30500", "SAT1test1\tErrors\t2", "SAT1test1\tAttempt1CorAvgRsp\t900", "SAT1test1\tAttempt2CorAvgRsp\t1400",
    "SAT1test1\tTimeout\tno",
    "REC2test1\t1\tyes", "REC2test1\t2\tno", "REC2test1\t3\tyes",
    "Questions\tComment\tsaid \"fine\", then, after a pause\nleft",
    "TestFinished\tDate\t05/01/2026", "TestFinished\tTime\t10:40:00"};
const QStringList kScoredLog{
    "10h 20m 0s 0ms (0)\tGo to frame: \"TAPtitle\".", "10h 20m 5s 0ms (5000)\tGo to frame: \"FC_TAP1\".",
    "10h 20m 5s 0ms (0)\tGo to frame: \"TAP1test1\".", "10h 20m 5s 500ms (500)\tTouch at (500, 400).",
    "10h 20m 5s 900ms (400)\tSetTappingSpot at 358, 345 of size 307 by 384.", "10h 20m 6s 0ms (100)\tTouch at (500, 400).",
    "10h 20m 6s 180ms (180)\tTouch at (500, 400).", "10h 20m 6s 340ms (160)\tTouch at (500, 400).",
    "10h 20m 6s 540ms (200)\tTouch at (500, 400).", "10h 20m 6s 700ms (160)\tTouch at (1020, 760).",
    "10h 20m 6s 900ms (200)\tTAP1test1.ClickCount = 57", "10h 20m 9s 0ms (2100)\tGo to frame: \"RTtitle\".",
    "10h 20m 9s 100ms (100)\tOperator's interventon.", "10h 20m 9s 100ms (0)\tGo to frame: \"RTtitle\".",
    "10h 20m 9s 200ms (100)\tTiming self-check: 0 timers late by more than 2 ms."};

TEST_F(StudyReport, EveryResultsLineOnceAndTheSummaryFromTheLinesItCameFrom) {
    // Three sessions in three data folders: two from the station program, one as its
    // encoder writes a kept session, named with its subject and session.
    runSession(path("study/a"), kSupervised, QString(), "dialog TIniForm ok edSubject=\"AB 12\" lbVersion=2\nmessage cancel\n"
                                                        "1000 touch 50 75\n3000 touch 50 75\n4000 touch 50 75\n");
    // The station's full battery, given the virtual time to run from its start to its end.
    runSession(path("study/b"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"), "TControlFormBase",
               "50 key Ctrl+F1\ndialog TIniForm ok edSubject=S7 lbVersion=1\n", {"--subject", "random:11", "--run-for", "7200"});
    QDir().mkpath(path("study/c"));
    writeEncoded(path("study/c/results-CD, 3-1.pmtxt"), kScored);
    writeEncoded(path("study/c/testlog-CD, 3-1.txt"), kScoredLog);

    const ProgramOutput ran = report({path("study")});
    ASSERT_EQ(ran.status, 0) << ran.errors.toStdString();

    // results.csv: exactly the decoded lines of every session, each once, with its session.
    std::map<QString, int> expected;  // "subject|session|line" -> count
    auto expect = [&](const QString& subject, const QString& session, const QStringList& lines) {
        for (const QString& line : lines) ++expected[subject + '|' + session + '|' + line];
    };
    expect("AB 12", "2", decode(path("study/a/results.pmtxt")));
    expect("S7", "1", decode(path("study/b/results.pmtxt")));
    expect("CD, 3", "1", kScored);
    const std::vector<QStringList> rows = readCsv(path("report/results.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (QStringList{"subject", "session", "date", "time", "step", "key", "value", "run", "seq", "complete",
                                    "date_iso", "time_iso"}));
    std::map<QString, int> found;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 12) << rows[i].join('|').toStdString();
        ++found[rows[i][0] + '|' + rows[i][1] + '|' + QStringList(rows[i].mid(4, 3)).join('\t')];
        if (rows[i][0] == "CD, 3") {
            // The text date is day first; the ISO columns say so unmistakably.
            EXPECT_EQ(rows[i][10], "2026-01-05");
            EXPECT_EQ(rows[i][11], "10:15:00");
        }
    }
    EXPECT_EQ(found, expected);

    // summary.csv: one row per session; for the scored session, its own figures.
    const std::vector<QStringList> summary = readCsv(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 4u);
    const QStringList header = summary[0];
    std::map<QString, std::map<QString, QString>> bySubject;
    for (size_t i = 1; i < summary.size(); ++i) {
        ASSERT_EQ(summary[i].size(), header.size());
        for (qsizetype c = 0; c < header.size(); ++c) bySubject[summary[i][0]][header[c]] = summary[i][c];
    }
    auto& c = bySubject["CD, 3"];
    EXPECT_EQ(c["session"], "1");
    EXPECT_EQ(c["date"], "05/01/2026");
    EXPECT_EQ(c["time"], "10:15:00");
    EXPECT_EQ(c["date_iso"], "2026-01-05");
    EXPECT_EQ(c["time_iso"], "10:15:00");
    EXPECT_EQ(bySubject["S7"]["date_iso"], "2026-01-05");
    const std::map<QString, QString> figures{
        {"digit_span_forward_longest", "6"}, {"digit_span_forward_correct", "7"}, {"digit_span_backward_longest", "4"},
        {"tapping1_count", "57"}, {"tapping1_average_pause", "170"}, {"tapping1_count_first_half", "30"},
        {"tapping1_count_second_half", "27"}, {"tapping2_count", ""},
        {"reaction_time_trials", "6"}, {"reaction_time_median", "465"}, {"reaction_time_mean", "472.5"},
        {"effort_correct", "27"}, {"attention1_time", "30500"}, {"attention1_errors", "2"}, {"attention1_timed_out", "no"},
        {"recognition_answers", "3"}, {"recognition_yes", "2"}, {"visual_span_longest", ""}};
    for (const auto& [column, value] : figures) EXPECT_EQ(c[column], value) << column.toStdString();
    // The sessions without scored tests have those columns empty, and their identity right.
    EXPECT_EQ(bySubject["AB 12"]["session"], "2");
    EXPECT_EQ(bySubject["AB 12"]["digit_span_forward_longest"], "");
    EXPECT_EQ(bySubject["S7"]["time"], "09:00:00");

    // A page per session; the scored one with its plots, outcomes and timing line.
    for (const char* page : {"AB 12-2.html", "S7-1.html", "CD_ 3-1.html"}) EXPECT_TRUE(QFile::exists(path("report/") + page)) << page;
    QFile page(path("report/CD_ 3-1.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* plot : {"TAP1test1: interval between taps (4 taps counted)", "Choice reaction times (6 trials)",
                             "Longest span recalled, per run", "SAT1test1: average time per link or error, by attempt"})
        EXPECT_TRUE(html.contains(plot)) << plot;
    // The span plot draws a bar for each run: VDStest1 6 items, RVDStest2 4.
    EXPECT_TRUE(html.contains("<title>VDStest1: 6</title>") && html.contains("<title>RVDStest2: 4</title>")) << html.toStdString();
    EXPECT_TRUE(html.contains("Tapping Test")) << "tests are named as the subject saw them";
    EXPECT_TRUE(html.contains("restarted by the operator"));
    EXPECT_TRUE(html.contains("Place in the study"));
    EXPECT_TRUE(html.contains("Timing self-check: 0 timers late by more than 2 ms."));
    EXPECT_TRUE(html.contains("said &quot;fine&quot;"));  // results are escaped, never markup

    // Every plot of the full battery's session counts what its score counts.
    QFile full(path("report/S7-1.html"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QString fullPage = QString::fromUtf8(full.readAll());
    auto& s7 = bySubject["S7"];
    for (const auto& [plot, score] : std::map<QString, QString>{
             {"TAP1test1: interval between taps (%1 taps counted", s7["tapping1_count"]},
             {"TAP1test2: interval between taps (%1 taps counted", s7["tapping2_count"]},
             {"Choice reaction times (%1 trials)", s7["reaction_time_trials"]}}) {
        ASSERT_FALSE(score.isEmpty()) << plot.toStdString();
        EXPECT_TRUE(fullPage.contains(plot.arg(score))) << plot.arg(score).toStdString();
    }
    // The study page lists every session and links its page.
    QFile index(path("report/index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString indexPage = QString::fromUtf8(index.readAll());
    for (const char* link : {"href=\"AB%2012-2.html\"", "href=\"S7-1.html\"", "href=\"CD_%203-1.html\""})
        EXPECT_TRUE(indexPage.contains(link)) << link;
}

TEST_F(StudyReport, UnreadableFilesAreNamedWithTheirReasonAndTheRestIsReported) {
    QDir().mkpath(path("study/good"));
    writeEncoded(path("study/good/results-S1-1.pmtxt"), kScored);
    writeEncoded(path("study/good/testlog-S1-1.txt"), kScoredLog);

    QDir().mkpath(path("study/bad"));
    QFile garbage(path("study/bad/results-S2-1.pmtxt"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a results file at all\n");
    garbage.close();
    // Cut short: the encoded file of a session, less its last half.
    writeEncoded(path("study/bad/results-S3-1.pmtxt"), kScored);
    QFile cut(path("study/bad/results-S3-1.pmtxt"));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 2);
    cut.close();
    // Made for another station's key.
    const ProgramOutput keygen = runToEnd(kTool, {"keygen", "--out", path("other.pem")});
    ASSERT_EQ(keygen.status, 0) << keygen.errors.toStdString();
    // keygen prints the station.ini lines: "[results]", then "public_key=" and the key text.
    const QByteArray otherKey =
        keygen.out.split('\n').filter(QRegularExpression("^public_key=\\S{100,}$")).value(0).mid(11).toLatin1();
    ASSERT_FALSE(otherKey.isEmpty()) << keygen.out.toStdString();
    writeEncoded(path("study/bad/results-S4-1.pmtxt"), kScored, otherKey);

    const ProgramOutput ran = report({path("study"), path("no-such-folder")});
    EXPECT_EQ(ran.status, 3) << "something was skipped";
    for (const char* file : {"results-S2-1.pmtxt", "results-S3-1.pmtxt", "results-S4-1.pmtxt", "no-such-folder"})
        EXPECT_TRUE(ran.errors.contains(QString::fromLatin1(file))) << file << "\n" << ran.errors.toStdString();
    EXPECT_EQ(ran.errors.count("report: skipped"), 4) << ran.errors.toStdString();
    const std::vector<QStringList> summary = readCsv(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 3u) << "S1 whole, and S3 as far as it goes";
    EXPECT_EQ((QStringList{summary[1][0], summary[2][0]}), (QStringList{"S3", "S1"})) << "in the order of their folders";
    // S3's rows are its whole lines before the cut, in order.
    QStringList s3;
    for (const QStringList& row : readCsv(path("report/results.csv")))
        if (row[0] == "S3") s3 << QStringList(row.mid(4, 3)).join('\t');
    EXPECT_FALSE(s3.isEmpty());
    EXPECT_EQ(s3, kScored.mid(0, s3.size()));
    EXPECT_LT(s3.size(), kScored.size());
}

// Packages and the journals of sessions that never ended are sessions of the study too; a
// session packed beside its own files counts once, and a journal cut short is reported as
// far as it goes and named.
TEST_F(StudyReport, PackagesAndJournalsAreSessionsAndACutJournalIsNamed) {
    QDir().mkpath(path("study/station/packages"));
    writeEncoded(path("study/station/results.pmtxt"), kScored);
    writeEncoded(path("study/station/testlog.txt"), kScoredLog);
    writeFile(path("study/station/debrief.txt"), "SavedAs\t\"x\"\n");
    const ErrorOr<void> packed = package::write(path("study/station"), path("study/station/packages/CD, 3-1.pmb"));
    ASSERT_TRUE(packed.ok()) << packed.error().toStdString();
    QDir().mkpath(path("study/other"));
    ASSERT_TRUE(QFile::copy(path("study/station/packages/CD, 3-1.pmb"), path("study/other/CD, 3-1.pmb")));

    // A station that died after four lines of a session: its journal, then cut short.
    QDir().mkpath(path("study/died"));
    auto journal = SessionJournal::create(path("study/died"), "EF", "2", QDateTime(QDate(2026, 1, 5), QTime(11, 0)),
                                          DemonstrationPublicKeyText);
    ASSERT_TRUE(journal.ok()) << journal.error().toStdString();
    for (const char* line : {"TestWelcome\tDate\t05/01/2026", "TestWelcome\tTime\t11:00:00", "VDStest1\tLongestCorrect\t5"})
        ASSERT_TRUE(journal.value()->append(SessionJournal::Kind::Result, QString::fromLatin1(line)).ok());
    ASSERT_TRUE(journal.value()->append(SessionJournal::Kind::Log, QStringLiteral("11h 0m 1s 0ms (1000)\tTouch at (1, 2).")).ok());
    const QString journalPath = journal.value()->path();
    journal.value().reset();
    QFile cut(journalPath);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() - 5);
    cut.close();

    const ProgramOutput ran = report({path("study")});
    EXPECT_EQ(ran.status, 3) << ran.errors.toStdString();
    EXPECT_EQ(ran.errors.count("report: skipped"), 1) << ran.errors.toStdString();
    EXPECT_TRUE(ran.errors.contains(QFileInfo(journalPath).fileName())) << ran.errors.toStdString();

    const std::vector<QStringList> summary = readCsv(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 3u) << "the packed session once, the journal's once";
    std::map<QString, QStringList> bySubject;
    for (size_t i = 1; i < summary.size(); ++i) bySubject[summary[i][0]] = summary[i];
    ASSERT_EQ(bySubject.count("EF"), 1u);
    EXPECT_EQ(bySubject["EF"][1], "2");
    EXPECT_EQ(bySubject["EF"][5], "5");  // digit_span_forward_longest, from the journal's whole records
    EXPECT_EQ(readCsv(path("report/results.csv")).size(), size_t(kScored.size()) + 3 + 1);
}

}  // namespace
