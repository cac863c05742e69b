// tessivolta-tool report on a study's own data: sessions uploaded to the FTP server and kept
// on the station, files cut short or damaged on the way, repeated and interrupted runs of a
// step, the maze's outcome and norms.

#include "results/package.h"
#include "results/sessionjournal.h"
#include "studyreport.h"
#include "support/files.h"
#include "support/ftpserver.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <map>
#include <set>

namespace {

using namespace studyreport;

// One row per session of summary.csv, by column name.
std::vector<std::map<QString, QString>> summaryRows(const QString& path) {
    // Row 0 is taken as the header. value(c) yields an empty string for a row shorter than the
    // header, so a missing cell reads as "". An empty file gives no rows.
    const std::vector<QStringList> rows = readCsv(path);
    std::vector<std::map<QString, QString>> out;
    for (size_t i = 1; i < rows.size(); ++i) {
        std::map<QString, QString> row;
        for (qsizetype c = 0; c < rows[0].size(); ++c) row[rows[0][c]] = rows[i].value(c);
        out.push_back(row);
    }
    return out;
}

// "subject|session" of every session in a summary.
std::multiset<QString> sessionsIn(const QString& summary) {
    std::multiset<QString> names;
    // at() throws if the summary has no "subject" or "session" column. The multiset keeps repeats,
    // so two sessions with the same subject and session are counted twice.
    for (const auto& row : summaryRows(summary)) names.insert(row.at("subject") + '|' + row.at("session"));
    return names;
}

// Gives the StudyReport fixture a name of its own for these tests.
class ReportSources : public StudyReport {};

TEST_F(ReportSources, SessionsUploadedAndKeptAreEachNamedOnceFromTheUploadFoldersTheStationOrBoth) {
    FtpServer server;
    // Stops here, printing the server's error, if the local FTP server did not start.
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString station = path("station");
    QDir().mkpath(station);
    // Points the station's upload at the local server's port; every session below runs with this
    // config.
    writeFile(station + "/station.ini",
              QStringLiteral("[results]\npublic_key=demo\n[upload]\nhost=127.0.0.1\nport=%1\n").arg(server.port()).toUtf8());
    // Subjects as studies name them: dashes, spaces, letters beyond ASCII; one of them twice,
    // so that the station keeps "results-A-7 b-1.pmtxt" and "results-A-7 b-1 (2).pmtxt".
    const QStringList subjects{"A-7 b|1", "Zoë Ñ-3|2", "A-7 b|1", "CD 4|2"};
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        // Splits each entry at the bar: "Zoë Ñ-3|2" gives subject "Zoë Ñ-3" and session "2".
        const QString subject = subjects[i].section('|', 0, 0), session = subjects[i].section('|', 1);
        runSession(station, kSupervised, QString(),
                   (i ? "message no\n" : "") + QStringLiteral("dialog TIniForm ok edSubject=\"%1\" lbVersion=%2\nmessage cancel\n"
                                                              "1000 touch 50 75\n3000 touch 50 75\n4000 touch 50 75\n")
                                                   .arg(subject, session),
                   {"--config", station + "/station.ini"});
    }
    // The station keeps each session under its subject and session, with " (2)" added for the
    // repeated "A-7 b|1"; the last session run, "CD 4|2", is still under the plain
    // "results.pmtxt". On failure, the folder listing is printed.
    for (const char* kept : {"results-A-7 b-1.pmtxt", "results-Zoë Ñ-3-2.pmtxt", "results-A-7 b-1 (2).pmtxt", "results.pmtxt"})
        ASSERT_TRUE(QFile::exists(station + "/" + QString::fromUtf8(kept))) << kept << "\n" << QDir(station).entryList().join('\n').toStdString();
    // Upload folders drop the spaces, so "A-7 b-1" becomes "A-7b-1". Both "A-7 b|1" runs land in
    // one folder, giving three folders for four sessions.
    for (const char* folder : {"A-7b-1", "ZoëÑ-3-2", "CD4-2"})
        ASSERT_TRUE(QFile::exists(server.root() + "/" + QString::fromUtf8(folder) + "/results.pmtxt")) << folder;

    // The lines each session holds, from the station's own files.
    std::map<QString, QStringList> linesOf{{"A-7 b|1", decode(station + "/results-A-7 b-1.pmtxt")},
                                           {"Zoë Ñ-3|2", decode(station + "/results-Zoë Ñ-3-2.pmtxt")},
                                           {"CD 4|2", decode(station + "/results.pmtxt")}};
    // Counts results.csv rows by their first two columns. The header row is counted too, under
    // "subject|session", which no check looks up.
    auto rowsPerSession = [&](const QString& out) {
        std::map<QString, int> rows;
        for (const QStringList& row : readCsv(path(out + "/results.csv"))) ++rows[row[0] + '|' + row[1]];
        return rows;
    };

    const ProgramOutput fromUpload = report({server.root()}, "upload");
    ASSERT_EQ(fromUpload.status, 0) << fromUpload.errors.toStdString();
    // Only three sessions come from the upload, because the two "A-7 b|1" runs went to one folder.
    EXPECT_EQ(sessionsIn(path("upload/summary.csv")), (std::multiset<QString>{"A-7b|1", "ZoëÑ-3|2", "CD4|2"}))
        << "an upload folder names its session, spaces removed";
    // Each line of the CD 4 station file should give exactly one row.
    EXPECT_EQ(rowsPerSession("upload")["CD4|2"], int(linesOf["CD 4|2"].size()));

    const ProgramOutput fromStation = report({station}, "station");
    ASSERT_EQ(fromStation.status, 0) << fromStation.errors.toStdString();
    const std::multiset<QString> asTyped{"A-7 b|1", "A-7 b|1", "Zoë Ñ-3|2", "CD 4|2"};
    EXPECT_EQ(sessionsIn(path("station/summary.csv")), asTyped) << "the same results twice in one folder are two sessions";

    // With both sources, each uploaded copy is matched to its station file and counted once. The
    // summary equals the station-only one.
    const ProgramOutput fromBoth = report({station, server.root()}, "both");
    ASSERT_EQ(fromBoth.status, 0) << fromBoth.errors.toStdString();
    EXPECT_EQ(sessionsIn(path("both/summary.csv")), asTyped) << "an uploaded copy counts once, under the station's name";
    std::map<QString, int> rows = rowsPerSession("both");
    // "A-7 b|1" is two sessions, each expected to hold as many lines as the first station file.
    EXPECT_EQ(rows["A-7 b|1"], 2 * int(linesOf["A-7 b|1"].size()));
    EXPECT_EQ(rows["Zoë Ñ-3|2"], int(linesOf["Zoë Ñ-3|2"].size()));
    EXPECT_EQ(rows["CD 4|2"], int(linesOf["CD 4|2"].size()));
    // Every session is credited to the station folder, even where an upload copy was also read.
    for (const auto& row : summaryRows(path("both/summary.csv"))) {
        EXPECT_EQ(row.at("station"), "station") << row.at("subject").toStdString();
        EXPECT_EQ(row.at("complete"), "yes");
    }
    // One page per session plus the index. The repeated session gets " (2)", and names keep their
    // spaces and non-ASCII letters.
    const QStringList pages = QDir(path("both")).entryList({"*.html"});
    EXPECT_EQ(QSet<QString>(pages.begin(), pages.end()),
              (QSet<QString>{"A-7 b-1.html", "A-7 b-1 (2).html", "Zoë Ñ-3-2.html", "CD 4-2.html", "index.html"}));
}

// A results file made of 300 numbered lines, encoded as the station does; its plain text.
QByteArray writeLongFile(const QString& file, QStringList& lines) {
    // Appends to the caller's list without clearing it: "Step1\tkeyword\tvalue number 1" up to
    // "Step300…".
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("Step%1\tkeyword\tvalue number %1").arg(i);
    writeEncoded(file, lines);
    // Every line, the last included, ends in CRLF. Byte offsets into this text are what the tests
    // below count against.
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

TEST_F(ReportSources, AFileCutShortGivesEveryWholeLineBeforeTheCutAndExitsThree) {
    QStringList lines;
    const QByteArray plain = writeLongFile(path("results.pmtxt"), lines);
    const QByteArray whole = readFile(path("results.pmtxt"));
    // Interrupted copies: cut on a 16-byte boundary (4096, 8192) and between boundaries.
    for (const int cut : {4096, 8192, 5000}) {
        SCOPED_TRACE(cut);
        // Each cut must fall inside the file, or nothing is cut.
        ASSERT_LT(cut, whole.size());
        writeFile(path("cut.pmtxt"), whole.left(cut));
        // The text starts at byte 208; only whole 16-byte blocks decrypt.
        const int lineEnds = int(plain.left((cut - 208) / 16 * 16).count("\r\n"));
        const ProgramOutput ran = runToEnd(kTool, {"decode", path("cut.pmtxt"), "--key", demoPrivateKeyPath()});
        EXPECT_EQ(ran.status, 3);
        EXPECT_TRUE(ran.errors.contains("cut short")) << ran.errors.toStdString();
        // A cut file must not be blamed on a wrong key.
        EXPECT_FALSE(ran.errors.contains("with this key")) << ran.errors.toStdString();
        // Only the lines whose CRLF lies in the decrypted part are expected, each followed by
        // '\n'.
        EXPECT_EQ(ran.out, lines.mid(0, lineEnds).join('\n') + '\n');
    }
}

TEST_F(ReportSources, ADamagedLineIsMarkedTheOthersKeptAndTheReportCountsIt) {
    QStringList lines;
    QDir().mkpath(path("study"));
    const QByteArray plain = writeLongFile(path("study/results-S1-1.pmtxt"), lines);
    QByteArray bytes = readFile(path("study/results-S1-1.pmtxt"));
    // One byte changed in block k of the text: block k decrypts to noise, and the same byte
    // of block k+1 changes too; a lower-case letter there becomes a control character.
    const int k = 200;
    int j = 0;
    while (!(plain[(k + 1) * 16 + j] >= 'a' && plain[(k + 1) * 16 + j] <= 'z')) ++j;
    // Flips byte j of ciphertext block k, which is what spoils block k and byte j of block k+1.
    bytes[208 + k * 16 + j] = char(bytes[208 + k * 16 + j] ^ 0x60);
    writeFile(path("study/results-S1-1.pmtxt"), bytes);
    std::set<int> damaged;  // the lines holding the noise or the changed letter
    // A line's index is the number of CRLFs before the offset.
    auto lineAt = [&](int offset) { return int(plain.left(offset).count("\r\n")); };
    // A 16-byte block can span two lines. The set merges these with the line of the changed letter
    // when they coincide.
    for (int at = k * 16; at < k * 16 + 16; ++at) damaged.insert(lineAt(at));
    damaged.insert(lineAt((k + 1) * 16 + j));

    const ProgramOutput ran = runToEnd(kTool, {"decode", path("study/results-S1-1.pmtxt"), "--key", demoPrivateKeyPath()});
    EXPECT_EQ(ran.status, 3);
    EXPECT_TRUE(ran.errors.contains(QStringLiteral("%1 damaged lines").arg(damaged.size()))) << ran.errors.toStdString();
    QStringList out = ran.out.split('\n');
    // The trailing '\n' leaves an empty last item, dropped here.
    out.removeLast();
    // All 300 lines are still printed, the damaged ones prefixed in place.
    ASSERT_EQ(out.size(), lines.size());
    for (int i = 0; i < int(lines.size()); ++i) {
        if (damaged.count(i))
            EXPECT_TRUE(out[i].startsWith("[damaged] ")) << i;
        else
            EXPECT_EQ(out[i], lines[i]) << i;
    }

    // Writes into the fixture's "report" folder and also exits 3 for the damage.
    const ProgramOutput reported = report({path("study")});
    EXPECT_EQ(reported.status, 3);
    const auto summary = summaryRows(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].at("damaged_lines"), QString::number(damaged.size()));
    EXPECT_EQ(summary[0].at("complete"), "no");
    // results.csv holds the undamaged lines plus its header; damaged lines give no rows.
    EXPECT_EQ(readCsv(path("report/results.csv")).size(), size_t(lines.size()) - damaged.size() + 1);
    EXPECT_TRUE(QString::fromUtf8(readFile(path("report/S1-1.html"))).contains(QStringLiteral("%1 damaged lines").arg(damaged.size())));
}

TEST_F(ReportSources, APackageCutInItsLastRecordOffersItsWholeRecords) {
    const QString data = path("data");
    QDir().mkpath(data);
    writeEncoded(data + "/results.pmtxt", {"TestWelcome\tDate\t05/01/2026", "VDStest1\tLongestCorrect\t6"});
    writeEncoded(data + "/testlog.txt", {"9h 0m 0s 0ms (0)\tGo to frame: \"TestWelcome\"."});
    writeFile(data + "/debrief.txt", "SavedAs\t\"x\"\n");
    writeSilentWav(data + "/rec1.wav", 800);
    QDir().mkpath(path("study"));
    // The package's name carries the subject and session; the data folder itself names neither.
    ASSERT_TRUE(package::write(data, path("study/E-5 f-2.pmb")).ok());
    QFile pmb(path("study/E-5 f-2.pmb"));
    ASSERT_TRUE(pmb.open(QIODevice::ReadWrite));
    // Drops the last 100 bytes, inside the last record. The error names that record, "rec1.mp3",
    // though the data folder held rec1.wav.
    pmb.resize(pmb.size() - 100);
    pmb.close();

    const ProgramOutput unpacked = runToEnd(kTool, {"unpack", path("study/E-5 f-2.pmb"), "--out", path("unpacked")});
    EXPECT_EQ(unpacked.status, 3);
    EXPECT_TRUE(unpacked.errors.contains("rec1.mp3")) << unpacked.errors.toStdString();
    QStringList names;
    // unpack prints one line per file it restored, its name before the tab. Only the three whole
    // records are expected.
    for (const QString& line : unpacked.out.split('\n', Qt::SkipEmptyParts)) names << line.section('\t', 0, 0);
    EXPECT_EQ(names, (QStringList{"results.pmtxt", "debrief.txt", "testlog.txt"}));
    // The restored results file must match the packed one byte for byte.
    EXPECT_EQ(readFile(path("unpacked/results.pmtxt")), readFile(data + "/results.pmtxt"));

    const ProgramOutput reported = report({path("study")});
    EXPECT_EQ(reported.status, 3);
    EXPECT_TRUE(reported.errors.contains("rec1.mp3")) << reported.errors.toStdString();
    const auto summary = summaryRows(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 1u);
    // Subject and session come from the name "E-5 f-2.pmb", split at its last dash because the
    // subject holds a dash itself.
    EXPECT_EQ(summary[0].at("subject"), "E-5 f");
    EXPECT_EQ(summary[0].at("session"), "2");
    EXPECT_EQ(summary[0].at("digit_span_forward_longest"), "6");
}

// The package of a session that did not end holds its journal in place of its results and
// log: unpack gives it under its own name, and the report reads the session from it.
TEST_F(ReportSources, APackageHoldingAJournalIsReportedFromTheJournal) {
    const QString data = path("data");
    QDir().mkpath(data);
    // A journal for subject "K 9", session "2", encoded with the demonstration public key.
    auto journal = SessionJournal::create(data, "K 9", "2", QDateTime(QDate(2026, 1, 5), QTime(9, 0)), DemonstrationPublicKeyText);
    ASSERT_TRUE(journal.ok()) << journal.error().toStdString();
    ASSERT_TRUE(journal.value()->append(SessionJournal::Kind::Log, "9h 0m 0s 0ms (0)\tGo to frame: \"VDStest1\".").ok());
    ASSERT_TRUE(journal.value()->append(SessionJournal::Kind::Result, "VDStest1\tLongestCorrect\t6").ok());
    // keep() returns the path of the kept journal, which the package takes as a source.
    const ErrorOr<QString> kept = journal.value()->keep();
    ASSERT_TRUE(kept.ok());
    writeFile(data + "/debrief.txt", "SavedAs\t\"x\"\n");
    QDir().mkpath(path("study"));
    ASSERT_TRUE(package::write(package::Sources{data, false, kept.value(), QString()}, path("study/K 9-2.pmb")).ok());

    const ProgramOutput unpacked = runToEnd(kTool, {"unpack", path("study/K 9-2.pmb"), "--out", path("unpacked")});
    EXPECT_EQ(unpacked.status, 0) << unpacked.errors.toStdString();
    // unpack restores the journal under its own file name.
    const QString name = QFileInfo(kept.value()).fileName();
    EXPECT_EQ(readFile(path("unpacked/" + name)), readFile(kept.value()));

    const ProgramOutput reported = report({path("study")});
    EXPECT_EQ(reported.status, 0) << reported.errors.toStdString();
    const auto summary = summaryRows(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].at("subject"), "K 9");
    EXPECT_EQ(summary[0].at("session"), "2");
    // A journal is a session that did not end, so it is never complete.
    EXPECT_EQ(summary[0].at("complete"), "no");
    EXPECT_EQ(summary[0].at("digit_span_forward_longest"), "6");
}

// A session whose practice ran twice, whose test was held and cut off by the operator and
// then run again, and whose maze was walked: its results and log as the station writes them.
struct Line {
    // One log entry: its clock time and its text.
    QString at, text;
};
void writeSession(const QString& folder, const QString& tag) {
    const std::vector<Line> script{
        {"9h 0m 0s 0ms", "Go to frame: \"TestWelcome\"."}, {"9h 0m 0s 0ms", "TestWelcome.Date = 05.01.2026"},
        {"9h 0m 0s 0ms", "TestWelcome.Time = 09:00:00"},   {"9h 0m 5s 0ms", "Go to frame: \"VDStitle\"."},
        {"9h 0m 6s 0ms", "Go to frame: \"VDSprac\"."},     {"9h 0m 9s 0ms", "VDSprac.LongestCorrect = 2"},
        {"9h 0m 9s 0ms", "Go to frame: \"VDSprac\"."},     {"9h 0m 12s 0ms", "VDSprac.LongestCorrect = 3"},
        {"9h 0m 12s 0ms", "Go to frame: \"VDStest1\"."},   {"9h 0m 20s 0ms", "VDStest1.LongestCorrect = 5"},
        {"9h 0m 32s 345ms", "Held \"VDStest1\" for 12.345 s (operator's password form)"},
        {"9h 0m 32s 345ms", "Go to frame: \"Administration\"."}, {"9h 0m 35s 0ms", "Operator's interventon."},
        {"9h 0m 35s 0ms", "Go to frame: \"VDStitle\"."},   {"9h 0m 36s 0ms", "Go to frame: \"VDStest1\"."},
        {"9h 0m 50s 0ms", "VDStest1.LongestCorrect = 7"},  {"9h 1m 0s 0ms", "Go to frame: \"ExeTitle\"."},
        {"9h 1m 2s 0ms", "Go to frame: \"ExeTest1\"."},    {"9h 1m 4s 0ms", "PlayFile: \"Wrong.wav\"."},
        {"9h 1m 5s 0ms", "PlayFile: \"Correct.wav\"."},    {"9h 1m 6s 0ms", "PlayFile: \"Wrong.wav\"."},
        {"9h 1m 7s 0ms", "PlayFile: \"Correct.wav\"."},    {"9h 1m 9s 500ms", "PlayFile: \"Correct.wav\"."},
        {"9h 1m 12s 0ms", "Go to frame: \"TestFinished\"."}, {"9h 1m 12s 0ms", "TestFinished.Date = 05/01/2026"},
    };
    QStringList log, results;
    for (const Line& l : script) {
        log << l.at + " (0)\t" + l.text;
        // Only "step.key = value" echoes become results lines; frames, holds and sounds stay in
        // the log alone.
        if (!l.text.contains(" = ")) continue;
        // The log's echo "step.key = value" of the results line "step<TAB>key<TAB>value".
        const QString step = l.text.section('.', 0, 0), rest = l.text.mid(step.size() + 1);
        results << step + '\t' + rest.section(" = ", 0, 0) + '\t' + rest.section(" = ", 1);
    }
    // The tag "-Ünal-1" gives results-Ünal-1.pmtxt and testlog-Ünal-1.txt, the names the report
    // reads the subject and session from.
    writeEncoded(folder + "/results" + tag + ".pmtxt", results);
    writeEncoded(folder + "/testlog" + tag + ".txt", log);
}

TEST_F(ReportSources, RunsAreNumberedCutOffRunsAreNotScoredAndTheMazeIsReadFromTheLog) {
    QDir().mkpath(path("study"));
    writeSession(path("study"), "-Ünal-1");
    ASSERT_EQ(report({path("study")}).status, 0);

    std::vector<QStringList> rows = readCsv(path("report/results.csv"));
    std::map<QString, QString> byLine;  // "step key value" -> "run seq complete"
    // Columns 4–6 are step, key and value, and 7–9 are run, seq and complete, as in results.csv's
    // header.
    for (size_t i = 1; i < rows.size(); ++i) byLine[QStringList(rows[i].mid(4, 3)).join(' ')] = QStringList(rows[i].mid(7, 3)).join(' ');
    EXPECT_EQ(byLine["VDSprac LongestCorrect 2"], "1 3 yes");
    EXPECT_EQ(byLine["VDSprac LongestCorrect 3"], "2 4 yes");
    EXPECT_EQ(byLine["VDStest1 LongestCorrect 5"], "1 5 no") << "held, then cut off by the operator";
    EXPECT_EQ(byLine["VDStest1 LongestCorrect 7"], "2 6 yes");

    const auto summary = summaryRows(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 1u);
    const auto& s = summary[0];
    EXPECT_EQ(s.at("subject"), "Ünal");
    EXPECT_EQ(s.at("digit_span_forward_longest"), "7") << "from the complete run only";
    EXPECT_EQ(s.at("digit_span_forward_run"), "2");
    // "05.01.2026" reads day first, so the ISO date is 5 January.
    EXPECT_EQ(s.at("date_iso"), "2026-01-05") << "05.01.2026 is day first";
    EXPECT_EQ(s.at("executive_completed"), "yes");
    // Errors count the two "Wrong.wav" plays, and moves count the three "Correct.wav" plays.
    EXPECT_EQ(s.at("executive_errors"), "2");
    EXPECT_EQ(s.at("executive_moves"), "3");
    // The time runs from ExeTest1's start at 9h 1m 2s to the last Correct at 9h 1m 9s 500ms, which
    // is 7500 ms.
    EXPECT_EQ(s.at("executive_time"), "7500") << "from the step's start to its last accepted move";
    // Without --norms, no z-score column exists at all.
    EXPECT_EQ(s.count("digit_span_forward_longest_z_adults"), 0u) << "no norms, no z-scores";
    const QString page = QString::fromUtf8(readFile(path("report/Ünal-1.html")));
    // 12.345 s is shown to one decimal.
    EXPECT_TRUE(page.contains("held 12.3 s by the operator's password form")) << page.toStdString();
    EXPECT_TRUE(page.contains("Number Memory Test"));
    EXPECT_TRUE(page.contains("Executive Function Test"));
}

TEST_F(ReportSources, NormsAddZScoresAndABadNormsFileIsRefusedWithItsLine) {
    QDir().mkpath(path("study"));
    writeSession(path("study"), "-N1-1");
    // The second group is quoted because it holds a comma.
    writeFile(path("norms.csv"), "score,group,mean,sd\r\ndigit_span_forward_longest,adults 20-39,6,1.5\r\n"
                                 "executive_errors,\"adults, 60+\",4,2\r\n");
    const ProgramOutput ran = runToEnd(kTool, {"report", "--key", demoPrivateKeyPath(), "--out", path("report"), "--norms",
                                               path("norms.csv"), path("study")});
    ASSERT_EQ(ran.status, 0) << ran.errors.toStdString();
    const auto summary = summaryRows(path("report/summary.csv"));
    ASSERT_EQ(summary.size(), 1u);
    // The group becomes part of the column name, each run of other characters turned into one
    // underscore: "adults 20-39" gives "adults_20_39" and "adults, 60+" gives "adults_60_".
    EXPECT_EQ(summary[0].at("digit_span_forward_longest_z_adults_20_39"), "0.67");  // (7 - 6) / 1.5
    EXPECT_EQ(summary[0].at("executive_errors_z_adults_60_"), "-1.00");            // (2 - 4) / 2
    EXPECT_TRUE(QString::fromUtf8(readFile(path("report/N1-1.html"))).contains("z 0.67 (adults 20-39)"));

    const std::vector<std::pair<QByteArray, QString>> bad{
        {"score,group,mean,sd\nno_such_score,g,1,1\n", "line 2"},
        {"digit_span_forward_longest,g,1,0\n", "line 1"},
        {"digit_span_forward_longest,g,six,1\n", "six"},
        {"digit_span_forward_longest,g,1\n", "3 fields"},
    };
    for (const auto& [text, said] : bad) {
        writeFile(path("norms.csv"), text);
        const ProgramOutput refused = runToEnd(kTool, {"report", "--key", demoPrivateKeyPath(), "--out", path("refused"), "--norms",
                                                       path("norms.csv"), path("study")});
        // A refused norms file exits 2 and writes no report.
        EXPECT_EQ(refused.status, 2) << text.toStdString();
        EXPECT_TRUE(refused.errors.contains(said)) << refused.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path("refused/summary.csv")));
    }
}

}  // namespace
