// Sessions one after another in one data folder, at their edges: the spoken answers, the
// encoded files, the journal and the package of each session stay its own, under its own
// subject, and nothing an earlier session left is written over, whatever the subject ID
// holds and whatever names are taken already.

#include "engine/frame.h"
#include "results/demokeys.h"
#include "results/encodedfilereader.h"
#include "results/package.h"
#include "results/sessionforms.h"
#include "results/sessionjournal.h"
#include "results/subjectname.h"
#include "support/files.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// Speak for a minute, then wait: the recording step resets "RecS.wav" to the silent file
// whenever the battery is reset.
const QString kRecordingBattery = QStringLiteral(R"(edition: TestBattery
Tag: 0
components:
  - name: Speak
    class: TQPlainRecording
    RecordingFile: RecS.wav
    RecordingTime: 60000
    NextFrame: Wait
  - name: Wait
    class: TQInfo
    Caption: Wait
    ButtonCaption: Next
)");

class SessionEdges : public HostTest {
protected:
    SessionEdges() {
        loadBattery(kRecordingBattery);
        QDir().mkpath(dataPath("Sounds"));
        writeSilentWav(dataPath("Sounds/Empty.wav"), 200);
        placeholder = readFile(dataPath("Sounds/Empty.wav"));
    }

    void answerInitial(const QString& subject, const QString& session = QStringLiteral("1")) {
        dialogs().queue({"TIniForm", modal::Ok, MessageAnswer::Cancel, {{"edSubject", subject}, {"lbVersion", session}}});
    }
    void answerMessage(MessageAnswer a) { dialogs().queue({QString(), modal::None, a, {}}); }
    void answerFinal() { dialogs().queue({"TFinalFrm", modal::Ok, MessageAnswer::Cancel, {{"edID", "OP1"}}}); }

    // A session that writes one result, `token` (the subject ID unless given), then ends (or not).
    void session(const QString& subject, bool end = true, const QString& token = QString()) {
        answerInitial(subject);
        ASSERT_TRUE(host().StartSession());
        host().SetResultSection("A");
        host().WriteResult("who", token.isEmpty() ? subject : token);
        if (end) host().EndSession();
    }
    QStringList decodedLines(const QString& path) {
        const ErrorOr<QStringList> lines = decodeEncodedFile(readFile(path), demoPrivateKey());
        EXPECT_TRUE(lines.ok()) << path.toStdString() << ": " << lines.error().toStdString();
        return lines.ok() ? lines.value() : QStringList();
    }
    // Every encoded results file anywhere below `folder`, by its path relative to the data
    // folder, with the token its session wrote.
    QMap<QString, QString> resultsFiles(const QString& folder) {
        QMap<QString, QString> found;
        QDirIterator it(folder, {"results*.pmtxt"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QStringList lines = decodedLines(path);
            found[QDir(folder).relativeFilePath(path)] = lines.isEmpty() ? QString() : lines.first().section('\t', 2);
        }
        return found;
    }
    QStringList entries(const QString& folder = QString(), const QStringList& filter = {}) {
        return QDir(folder.isEmpty() ? dataDir() : dataPath(folder)).entryList(filter, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QByteArray placeholder;
};

TEST_F(SessionEdges, SpokenAnswersAreKeptByteForByteWhateverTheOperatorAnswers) {
    QMap<QString, QByteArray> spoken;
    for (const QString subject : {"A", "B"}) {
        if (subject == "B") answerMessage(MessageAnswer::No);
        answerInitial(subject);
        ASSERT_TRUE(host().StartSession());
        // The silent file the step leaves before it records is no answer: nothing is kept of it.
        EXPECT_EQ(readFile(dataPath("RecS.wav")), placeholder);
        EXPECT_TRUE(entries(QString(), {"recordings-*"}).size() == (subject == "A" ? 0 : 1)) << entries().join(' ').toStdString();
        start(qobject_cast<TQFrameBase*>(form().component("Speak")));
        advance(61000);
        ASSERT_TRUE(inStep("Wait"));
        spoken[subject] = readFile(dataPath("RecS.wav"));
        ASSERT_NE(spoken[subject], placeholder);
        host().EndSession();
    }
    // The operator saves B before C opens.
    answerMessage(MessageAnswer::Yes);
    answerFinal();
    answerInitial("C");
    ASSERT_TRUE(host().StartSession());

    for (const QString subject : {"A", "B"}) {
        const QString folder = "recordings-" + subject + "-1";
        EXPECT_EQ(entries(folder), QStringList{"RecS.wav"}) << folder.toStdString();
        EXPECT_EQ(readFile(dataPath(folder + "/RecS.wav")), spoken[subject]) << folder.toStdString();
    }
    EXPECT_EQ(entries(QString(), {"recordings-*"}), (QStringList{"recordings-A-1", "recordings-B-1"}));
    // B's package holds B's answer.
    const auto records = package::read(dataPath("packages/B-1.pmb"));
    ASSERT_TRUE(records.ok()) << records.error().toStdString();
    bool packed = false;
    for (const auto& r : records.value()) packed = packed || r.name == "RecS.mp3";
    EXPECT_TRUE(packed);
}

// The spoken answers of a session that never ended belong to it, not to the last one that did.
TEST_F(SessionEdges, AnswersOfAnAbandonedSessionAreFiledUnderItsOwnSubject) {
    session("A");
    answerMessage(MessageAnswer::No);
    session("B", false);
    writeFile(dataPath("RecS.wav"), "B's answer");
    answerMessage(MessageAnswer::No);
    session("C");
    EXPECT_EQ(readFile(dataPath("recordings-B-1/RecS.wav")), "B's answer");
    EXPECT_EQ(entries(QString(), {"recordings-*"}), QStringList{"recordings-B-1"});
}

// A session abandoned before it ended has no results or log file of its own: the plain files
// are still the session's before it. Saved at the next start, its package holds its journal
// and its own spoken answer, and none of the earlier session's lines.
TEST_F(SessionEdges, ThePackageOfASessionThatDidNotEndHoldsItsJournalNotTheEarlierSessionsFiles) {
    session("A", true, "A's token");
    answerMessage(MessageAnswer::Yes);
    answerFinal();
    session("B", false, "B's token");
    writeSilentWav(dataPath("RecS.wav"), 300);
    const QByteArray aResults = readFile(dataPath("results.pmtxt")), aLog = readFile(dataPath("testlog.txt"));
    const QByteArray aPackage = readFile(dataPath("packages/A-1.pmb"));
    ASSERT_FALSE(aResults.isEmpty());
    answerMessage(MessageAnswer::Yes);
    answerFinal();
    answerInitial("C");
    ASSERT_TRUE(host().StartSession());

    const auto records = package::read(dataPath("packages/B-1.pmb"));
    ASSERT_TRUE(records.ok()) << records.error().toStdString();
    QStringList names, journalResults, journalLog;
    for (const auto& r : records.value()) {
        names << r.name;
        EXPECT_NE(r.data, aResults);
        EXPECT_NE(r.data, aLog);
        if (!r.name.startsWith("journal-B-1-")) continue;
        EXPECT_TRUE(r.name.endsWith(".pmj")) << r.name.toStdString();
        const auto journal = readJournal(r.data, demoPrivateKey());
        ASSERT_TRUE(journal.ok()) << journal.error().toStdString();
        journalResults = journal.value().lines(SessionJournal::Kind::Result);
        journalLog = journal.value().lines(SessionJournal::Kind::Log);
    }
    EXPECT_FALSE(names.contains("results.pmtxt")) << names.join(' ').toStdString();
    EXPECT_FALSE(names.contains("testlog.txt")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("debrief.txt"));
    EXPECT_TRUE(names.contains("RecS.mp3"));
    EXPECT_EQ(journalResults, QStringList{"A\twho\tB's token"});
    EXPECT_FALSE(journalLog.isEmpty());
    EXPECT_TRUE(journalLog.filter("A's token").isEmpty()) << journalLog.join(" | ").toStdString();
    // A's files are as A left them.
    EXPECT_EQ(readFile(dataPath("results.pmtxt")), aResults);
    EXPECT_EQ(readFile(dataPath("testlog.txt")), aLog);
    EXPECT_EQ(readFile(dataPath("packages/A-1.pmb")), aPackage);
    EXPECT_EQ(decodedLines(dataPath("results.pmtxt")), QStringList{"A\twho\tA's token"});
}

TEST_F(SessionEdges, EverySessionsResultsExistOnceUnderItsOwnSubjectWhateverItsId) {
    QString cjk;
    for (int i = 0; i < 80; ++i) cjk += QChar(0x4E00 + i);
    const struct {
        QString what, subject;
        QByteArray damagedOwner;  // what "session.txt" holds when the next session ends
    } cases[] = {
        {"long Latin ID", QString(250, 'a'), {}},
        {"long CJK ID", cjk, {}},
        {"letters beyond ASCII", QStringLiteral("Zoë 7"), {}},
        {"climbing out", QStringLiteral("../../x"), {}},
        {"absolute path", QStringLiteral("/abs/path"), {}},
        {"pasted line break, tab and direction mark", QStringLiteral("S\n7\t\u200Fx"), {}},
        {"damaged session.txt", QStringLiteral("D1"), QByteArray("\xff\xfe/../\n") + QByteArray(5000, 'z')},
    };
    QMap<QString, QString> subjectOf;  // token -> subject ID
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const QString token = QStringLiteral("T%1").arg(++n), next = QStringLiteral("N%1").arg(n);
        // The session form keeps the ID on one line (a pasted line break or tab becomes a space);
        // every name is made from the ID as the station keeps it.
        const QString kept = sessionforms::oneLine(c.subject);
        subjectOf[token] = kept;
        subjectOf[next] = next;
        if (n > 1) answerMessage(MessageAnswer::No);
        session(c.subject, false, token);
        // The journal takes the ID too.
        ASSERT_NE(host().journal(), nullptr);
        EXPECT_TRUE(QFileInfo(host().journal()->path()).fileName().startsWith(
            "journal-" + subjectFileName(kept, SubjectSpaces::Drop) + "-1-"));
        host().EndSession();
        if (!c.damagedOwner.isEmpty()) writeFile(dataPath("session.txt"), c.damagedOwner);
        answerMessage(MessageAnswer::Yes);
        answerFinal();
        session(next);

        // The ID's package is in the package folder, named after it.
        EXPECT_TRUE(QFile::exists(dataPath("packages/" + subjectFileName(kept) + "-1.pmb"))) << entries("packages").join(' ').toStdString();
    }
    // Each session's results once, its own file named after its subject; the last under the plain name.
    const QMap<QString, QString> found = resultsFiles(dataDir());
    QMap<QString, int> sessions;
    for (auto it = found.begin(); it != found.end(); ++it) {
        ++sessions[it.value()];
        EXPECT_FALSE(it.key().contains('/')) << it.key().toStdString();
        if (it.key() == "results.pmtxt" || subjectOf.value(it.value()) == "D1") continue;
        EXPECT_EQ(it.key(), "results-" + subjectFileName(subjectOf.value(it.value())) + "-1.pmtxt");
    }
    EXPECT_EQ(found.value("results.pmtxt"), QStringLiteral("N%1").arg(n));
    for (auto it = subjectOf.cbegin(); it != subjectOf.cend(); ++it) EXPECT_EQ(sessions.value(it.key()), 1) << it.key().toStdString();
    EXPECT_EQ(found.size(), 2 * n);
    // Nothing was written outside the data folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath("../x-1.pmb")));
    EXPECT_FALSE(QFileInfo::exists("/abs/path-1.pmb"));
}

TEST_F(SessionEdges, NamesTakenAlreadyGetTheNextRunningNumberAndAreNeverWrittenOver) {
    writeFile(dataPath("results-S7-1.pmtxt"), "kept before");
    writeFile(dataPath("testlog-S7-1 (2).txt"), "kept before too");
    QDir().mkpath(dataPath("recordings-S7-1"));
    QDir().mkpath(dataPath("packages"));
    writeFile(dataPath("packages/S7-1.pmb"), "an earlier package");
    // A journal of this very name (subject, session, start time) kept by an earlier run.
    writeFile(dataPath("journal-S7-1-20260105-090000.pmj"), "an earlier journal");

    session("S7", false);
    ASSERT_NE(host().journal(), nullptr);
    EXPECT_EQ(QFileInfo(host().journal()->path()).fileName(), "journal-S7-1-20260105-090000-2.pmj.open");
    host().EndSession();
    writeFile(dataPath("rec1.wav"), "S7's answer");
    answerMessage(MessageAnswer::Yes);
    answerFinal();
    session("S8");

    EXPECT_EQ(readFile(dataPath("results-S7-1.pmtxt")), "kept before");
    EXPECT_EQ(readFile(dataPath("testlog-S7-1 (2).txt")), "kept before too");
    EXPECT_EQ(decodedLines(dataPath("results-S7-1 (3).pmtxt")), QStringList{"A\twho\tS7"});
    EXPECT_TRUE(QFile::exists(dataPath("testlog-S7-1 (3).txt")));
    EXPECT_EQ(readFile(dataPath("recordings-S7-1 (2)/rec1.wav")), "S7's answer");
    EXPECT_EQ(readFile(dataPath("packages/S7-1.pmb")), "an earlier package");
    EXPECT_TRUE(package::read(dataPath("packages/S7-1 (2).pmb")).ok());
    EXPECT_TRUE(QString::fromUtf8(readFile(dataPath("debrief.txt"))).startsWith("SavedAs\t\"" + dataPath("packages/S7-1 (2).pmb")));
    EXPECT_EQ(readFile(dataPath("journal-S7-1-20260105-090000.pmj")), "an earlier journal");

    // The same subject and session again, saved again: a third package.
    answerMessage(MessageAnswer::Yes);
    answerFinal();
    session("S7");
    answerMessage(MessageAnswer::Yes);
    answerFinal();
    session("S9");
    EXPECT_EQ(entries("packages"), (QStringList{"S7-1 (2).pmb", "S7-1 (3).pmb", "S7-1.pmb", "S8-1.pmb"}));
}

TEST_F(SessionEdges, AJournalIsKeptBesideOneOfItsNameNeverOverIt) {
    session("S7", false);
    const QString open = host().journal()->path();
    const QString kept = open.chopped(int(qstrlen(".open")));
    writeFile(kept, "an earlier journal");  // appears while the session runs
    answerMessage(MessageAnswer::No);
    session("S8");
    EXPECT_EQ(readFile(kept), "an earlier journal");
    const QString second = open.chopped(int(qstrlen(".pmj.open"))) + "-2.pmj";
    const auto contents = readJournal(readFile(second), demoPrivateKey());
    ASSERT_TRUE(contents.ok()) << entries().join(' ').toStdString();
    EXPECT_EQ(contents.value().lines(SessionJournal::Kind::Result), QStringList{"A\twho\tS7"});
}

}  // namespace
