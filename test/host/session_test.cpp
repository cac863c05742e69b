// Sessions from start to end: the unsaved-results question, the initial form and "hot.txt",
// the encoded files a supervised session leaves, where they go when the data folder fails,
// and the touch monitor's log lines and key-pool stirring.

#include "engine/controlform.h"
#include "engine/virtualscheduler.h"
#include "host/fakemedia.h"
#include "host/mulbase.h"
#include "host/recordingplatform.h"
#include "host/scripteddialogs.h"
#include "results/demokey.h"
#include "results/demokeys.h"
#include "results/encodedfilereader.h"
#include "results/resultskey.h"
#include "results/sessionjournal.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A missing or unreadable file comes back as an empty array, so a comparison with expected
// contents fails instead of the test stopping.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Any earlier contents are truncated. The ASSERT only leaves this helper, so the caller carries on
// even if the open failed.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Decodes with the demonstration private key. A failed decode is reported with its error text and
// yields an empty list, so the caller's comparison fails as well.
QStringList decoded(const QByteArray& file) {
    const ErrorOr<QStringList> lines = decodeEncodedFile(file, demoPrivateKey());
    EXPECT_TRUE(lines.ok()) << lines.error().toStdString();
    return lines.ok() ? lines.value() : QStringList();
}

// A host of its own (not the shared fixture's), so that the key pool, the fallback folders
// and the hand-over to the upload can be watched.
class SessionTest : public ::testing::Test {
protected:
    // media_ is built on clock_, which works because clock_ is declared before media_ and so is
    // constructed first. The form's Tag is set to 0 here, and the demonstration-mode test sets it
    // to 1.
    SessionTest() : media_(clock_) {
        form_.setProperty("Tag", 0);
        build(data_.path());
    }
    // Destroying the host in the body means it goes before any member it was given, including the
    // key pool, the dialogs, the clock and the list of hand-overs.
    ~SessionTest() override { host_.reset(); }

    // Tests that need another data folder call this again; it replaces the host, so whatever the
    // earlier host held is dropped. With no fallback folders given, the single default is
    // "fallback" under the second temporary folder.
    void build(const QString& dataDir, QStringList fallbackFolders = {}) {
        MulBase::Services s = plainServices(clock_, media_, dialogs_, platform_);
        s.dataDir = dataDir;
        s.keyPool = &pool_;
        s.resultsPublicKey = DemonstrationPublicKeyText;
        s.fallbackFolders = fallbackFolders.isEmpty() ? QStringList{elsewhere_.filePath("fallback")} : fallbackFolders;
        // Each session's hand-over to the upload is recorded here instead of being sent, so tests
        // can check the saved paths or in-memory encodings it received.
        s.transmit = [this](const SessionFiles& files) { transmitted_.push_back(files); };
        host_ = std::make_unique<MulBase>(s);
        host_->setControlForm(&form_);
    }

    // Queues the answers for the next initial form: the subject and version fields are filled and
    // the form closes with result, which is Ok unless a test says otherwise.
    void answerForm(const QString& subject, const QString& version, int result = modal::Ok) {
        dialogs_.queue({QStringLiteral("TIniForm"), result, MessageAnswer::Cancel,
                        {{QStringLiteral("edSubject"), subject}, {QStringLiteral("lbVersion"), version}}});
    }
    // An entry with no form name answers the next message box instead of a form.
    void answerMessage(MessageAnswer a) { dialogs_.queue({QString(), modal::None, a, {}}); }

    // A whole supervised session that writes two results.
    void session(const QString& subject = QStringLiteral("S7"), const QString& version = QStringLiteral("1")) {
        // The answer must be queued before StartSession, which shows the form at once.
        answerForm(subject, version);
        ASSERT_TRUE(host_->StartSession());
        host_->SetResultSection(QStringLiteral("A"));
        host_->WriteResult(QStringLiteral("x"), QStringLiteral("1"));
        host_->SetResultSection(QStringLiteral("B"));
        host_->WriteResult(QStringLiteral("y"), QStringLiteral("2"));
        // The 1500 ms pass after the last result, so EndSession comes later than the writes.
        clock_.advance(1500);
        host_->EndSession();
    }

    QString dataFile(const QString& name) const { return QDir(data_.path()).filePath(name); }
    QStringList dataFolderEntries() const { return QDir(data_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    // Each result line is section, name and value joined by tabs, in the order they were written.
    const QStringList twoResults{QStringLiteral("A\tx\t1"), QStringLiteral("B\ty\t2")};

    QTemporaryDir data_;
    QTemporaryDir elsewhere_;
    VirtualScheduler clock_;
    FakeMedia media_;
    ScriptedDialogs dialogs_;
    RecordingPlatform platform_;
    KeyPool pool_;
    ControlForm form_{QStringLiteral("TestBattery")};
    std::unique_ptr<MulBase> host_;
    std::vector<SessionFiles> transmitted_;
};

TEST_F(SessionTest, SupervisedSessionLeavesBothFilesEncodedWithOneKey) {
    // Subject and version become the marker as subject-version, so "AB 12" and "2" give "AB 12-2".
    session(QStringLiteral("AB 12"), QStringLiteral("2"));
    EXPECT_EQ(readFile(dataFile("hot.txt")), QByteArray("AB 12-2"));
    EXPECT_EQ(host_->GetControlMode(), 1);
    EXPECT_FALSE(host_->IsSessionOpen());

    const QByteArray results = readFile(dataFile("results.pmtxt"));
    const QByteArray log = readFile(dataFile("testlog.txt"));
    EXPECT_EQ(decoded(results), twoResults);
    EXPECT_EQ(decoded(log), host_->sessionLog().lines());
    // The last log line echoes the second result as section.name = value. Its elapsed part is (0)
    // because no virtual time passed since the line before.
    EXPECT_EQ(host_->sessionLog().lines().last(), QStringLiteral("9h 0m 0s 0ms (0)\tB.y = 2"));
    // Both files of a session carry the same IV and AES key (each in its own key block).
    EXPECT_EQ(results.mid(16, 16), log.mid(16, 16));
    // Each file holds its own encrypted copy of the session key, so decrypting the 171 bytes from
    // offset 32 of both with the demonstration key must give the same key.
    const RsaPrivateKey key = demoPrivateKey();
    EXPECT_EQ(key.DecryptKey(results.mid(32, 171)).value(), key.DecryptKey(log.mid(32, 171)).value());

    // Only the initial form was shown, because a session whose files were all saved asks nothing
    // more at its end.
    EXPECT_EQ(dialogs_.shown(), QStringList{QStringLiteral("form: TIniForm")});
    ASSERT_EQ(transmitted_.size(), 1u);
    // The files are handed over results first and log second, each with the path it was saved
    // under.
    ASSERT_TRUE(transmitted_[0].allSaved());
    EXPECT_EQ(transmitted_[0].files()[0].savedPath, dataFile("results.pmtxt"));
    EXPECT_EQ(transmitted_[0].files()[1].savedPath, dataFile("testlog.txt"));
}

TEST_F(SessionTest, EverySessionHasItsOwnKeyAndIv) {
    session();
    const QByteArray first = readFile(dataFile("results.pmtxt"));
    // The first session's "hot.txt" is still there, so the second start asks the unsaved-results
    // question, and No lets it go on to the initial form.
    answerMessage(MessageAnswer::No);
    session();
    const QByteArray second = readFile(dataFile("results.pmtxt"));
    EXPECT_EQ(decoded(second), twoResults);
    // The IV bytes differ between the two sessions' results files, and so do the decrypted keys
    // below.
    EXPECT_NE(first.mid(16, 16), second.mid(16, 16));
    const RsaPrivateKey key = demoPrivateKey();
    EXPECT_NE(key.DecryptKey(first.mid(32, 171)).value(), key.DecryptKey(second.mid(32, 171)).value());
}

TEST_F(SessionTest, UnsavedResultsQuestion) {
    const QString question =
        QStringLiteral("message: Test results for \"AB 12-2\" haven't been saved, yet. Do you want to save them now?");
    const struct {
        MessageAnswer answer;
        bool formAnswered;
        bool started;
        QStringList shown;
        QByteArray marker;
    } cases[] = {
        {MessageAnswer::Cancel, false, false, {question}, "AB 12-2"},
        // Yes opens the debriefing; cancelling it cancels the new session.
        {MessageAnswer::Yes, false, false, {question, QStringLiteral("form: TFinalFrm")}, "AB 12-2"},
        {MessageAnswer::No, false, false, {question, QStringLiteral("form: TIniForm")}, "AB 12-2"},
        {MessageAnswer::No, true, true, {question, QStringLiteral("form: TIniForm")}, "S7-1"},
    };
    // Each case starts from a fresh marker and a fresh dialog script, so what one case shows or
    // leaves does not carry into the next.
    for (const auto& c : cases) {
        writeFile(dataFile("hot.txt"), "AB 12-2");
        dialogs_ = ScriptedDialogs();
        answerMessage(c.answer);
        // Only the last case answers the initial form. In the third case the form is shown with no
        // queued answer, and the session does not start.
        if (c.formAnswered) answerForm(QStringLiteral("S7"), QStringLiteral("1"));
        EXPECT_EQ(host_->StartSession(), c.started);
        EXPECT_EQ(dialogs_.shown(), c.shown);
        // The marker keeps "AB 12-2" unless a new session started, which writes its own "S7-1".
        EXPECT_EQ(readFile(dataFile("hot.txt")), c.marker);
    }
}

TEST_F(SessionTest, InitialFormStaysUntilItsAnswersAreComplete) {
    const struct {
        QString subject, version, problem;
    } cases[] = {
        {QStringLiteral("S7"), QString(), QStringLiteral("message: Session has not been selected.")},
        {QStringLiteral("S7"), QStringLiteral("3"), QStringLiteral("message: Session has not been selected.")},
        {QString(), QStringLiteral("2"), QStringLiteral("message: Subject ID is empty.")},
    };
    for (const auto& c : cases) {
        dialogs_ = ScriptedDialogs();
        answerForm(c.subject, c.version);
        // This complete answer is what lets the form close after the refusal message for the first
        // answer.
        answerForm(QStringLiteral("S7"), QStringLiteral("2"));
        ASSERT_TRUE(host_->StartSession());
        // Each incomplete answer shows the form, then one message naming what is missing, then the
        // form again.
        EXPECT_EQ(dialogs_.shown(), QStringList({QStringLiteral("form: TIniForm"), c.problem, QStringLiteral("form: TIniForm")}));
        EXPECT_EQ(readFile(dataFile("hot.txt")), QByteArray("S7-2"));
        // Removing the marker keeps the next case from being asked the unsaved-results question.
        QFile::remove(dataFile("hot.txt"));
    }
    // Cancelled after a refusal: no session, no marker.
    dialogs_ = ScriptedDialogs();
    // Only the incomplete answer is queued, so the form that is shown again after the refusal gets
    // no answer.
    answerForm(QString(), QStringLiteral("1"));
    EXPECT_FALSE(host_->StartSession());
    EXPECT_FALSE(QFile::exists(dataFile("hot.txt")));
}

TEST_F(SessionTest, DemonstrationModeAsksNothingAndWritesNothing) {
    // Tag 1 selects demonstration mode, in which StartSession shows no initial form.
    form_.setProperty("Tag", 1);
    ASSERT_TRUE(host_->StartSession());
    host_->WriteResult(QStringLiteral("x"), QStringLiteral("1"));
    // No section was set, so the line starts with an empty section field before the first tab.
    EXPECT_EQ(*host_->resultsList(), QStringList{QStringLiteral("\tx\t1")});
    host_->EndSession();
    EXPECT_TRUE(dialogs_.shown().isEmpty());
    // The data folder stays empty: no marker, no results file and no log file.
    EXPECT_TRUE(dataFolderEntries().isEmpty());
    EXPECT_TRUE(transmitted_.empty());
}

TEST_F(SessionTest, EndingWithoutAnOpenSessionKeepsTheLastFiles) {
    session();
    const QByteArray results = readFile(dataFile("results.pmtxt"));
    const QByteArray log = readFile(dataFile("testlog.txt"));
    // A second EndSession with no open session neither rewrites the files nor hands anything over
    // again.
    host_->EndSession();
    EXPECT_EQ(readFile(dataFile("results.pmtxt")), results);
    EXPECT_EQ(readFile(dataFile("testlog.txt")), log);
    EXPECT_EQ(transmitted_.size(), 1u);
}

// A data folder that is a regular file fails for every user, root included.
TEST_F(SessionTest, UnwritableDataFolderKeepsTheSessionEncodedElsewhere) {
    const QString notAFolder = elsewhere_.filePath("data");
    // A regular file stands at the data folder's path, so creating anything inside it fails.
    writeFile(notAFolder, "not a folder");
    // Rebuilds the host on that path, keeping the default fallback folder.
    build(notAFolder);
    session();

    const QString fallback = elsewhere_.filePath("fallback");
    const QStringList folders = QDir(fallback).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The only folder made under the fallback is named "session-" followed by the clock's wall
    // time as yyyyMMdd-HHmmss.
    ASSERT_EQ(folders, QStringList{QStringLiteral("session-") + clock_.wallClock().toString("yyyyMMdd-HHmmss")});
    const QString kept = QDir(fallback).filePath(folders[0]);
    EXPECT_EQ(decoded(readFile(kept + "/results.pmtxt")), twoResults);
    // The log's last line ends with the system's error text for writing below a path that is a
    // regular file.
    EXPECT_TRUE(decoded(readFile(kept + "/testlog.txt")).last().endsWith(QStringLiteral("Not a directory")));

    // The initial form, the warning that the journal cannot be written, the report.
    ASSERT_EQ(dialogs_.shown().size(), 3);
    // The second dialog is the warning that the journal cannot be created in the data folder.
    EXPECT_TRUE(dialogs_.shown()[1].startsWith(QStringLiteral("message: Cannot create the session journal")));
    const QString report = dialogs_.shown()[2];
    EXPECT_TRUE(report.startsWith(QStringLiteral("message: The results of this session could not be saved in the data folder.\n")));
    EXPECT_TRUE(report.contains(notAFolder + "/results.pmtxt"));
    // The report names the paths that failed in the data folder and ends with the folder that took
    // the files.
    EXPECT_TRUE(report.endsWith(QStringLiteral("The encrypted results were saved in \"%1\" instead.").arg(kept)));
    ASSERT_EQ(transmitted_.size(), 1u);
    // The upload receives the fallback paths, not the data-folder ones.
    EXPECT_EQ(transmitted_[0].files()[0].savedPath, kept + "/results.pmtxt");
    EXPECT_EQ(transmitted_[0].files()[1].savedPath, kept + "/testlog.txt");
}

TEST_F(SessionTest, WhenNoFolderTakesThemTheFilesStayEncodedInMemory) {
    const QString notAFolder = elsewhere_.filePath("data");
    writeFile(notAFolder, "not a folder");
    // The only fallback folder lies below the same regular file, so it fails too.
    build(notAFolder, {notAFolder + "/fallback"});
    session();

    ASSERT_EQ(dialogs_.shown().size(), 3);
    EXPECT_TRUE(dialogs_.shown()[2].endsWith(
        QStringLiteral("No folder could take them: the encrypted results are kept in memory only.")));
    ASSERT_EQ(transmitted_.size(), 1u);
    const SessionFiles& files = transmitted_[0];
    // With no folder written, the hand-over says not all files were saved, yet the encoded bytes
    // still decode to the two results.
    EXPECT_FALSE(files.allSaved());
    ASSERT_EQ(files.files().size(), 2u);
    EXPECT_EQ(decoded(files.files()[0].encoded), twoResults);
    // A file that was never saved has an empty saved path.
    EXPECT_TRUE(files.files()[1].savedPath.isEmpty());
    // Nothing was created beside the regular file: the second temporary folder still holds only
    // "data".
    EXPECT_EQ(QDir(elsewhere_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"data"});
}

// The earlier session's files cannot be moved off the plain names, or their new owner cannot
// be noted: the data folder takes none of this session's files, they go to the fallback
// folder, and the journal stays as one more copy.
TEST_F(SessionTest, WhenTheDataFolderTakesNoneOfASessionsFilesItsJournalIsKept) {
    // The two sessions use different subjects, so the second session's journal can be picked out
    // by its name pattern.
    session(QStringLiteral("A"));
    const QByteArray first = readFile(dataFile("results.pmtxt"));
    // Putting a folder that holds a file where "session.txt" was makes that name impossible to
    // write, so noting the new owner of the plain names fails.
    QFile::remove(dataFile("session.txt"));
    QDir().mkpath(dataFile("session.txt/in the way"));
    // The first session's marker is still there, so the second start asks the unsaved-results
    // question, and No continues.
    answerMessage(MessageAnswer::No);
    session(QStringLiteral("B"));

    // The first session's results were moved to "results-earlier.pmtxt", and no new
    // "results.pmtxt" was written.
    EXPECT_EQ(readFile(dataFile("results-earlier.pmtxt")), first);
    EXPECT_FALSE(QFile::exists(dataFile("results.pmtxt")));
    ASSERT_EQ(transmitted_.size(), 2u);
    // The second session's files went to a folder under the fallback, which the hand-over reports.
    const QString kept = transmitted_[1].fallbackFolder();
    EXPECT_TRUE(kept.startsWith(elsewhere_.filePath("fallback")));
    EXPECT_EQ(decoded(readFile(kept + "/results.pmtxt")), twoResults);
    // The second session's journal stays in the data folder, found by a name that carries subject
    // B.
    const QStringList journals = QDir(data_.path()).entryList({QStringLiteral("journal-B-*.pmj")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1) << dataFolderEntries().join(' ').toStdString();
    // The journal decodes with the demonstration key and lists the same two results.
    const auto contents = readJournal(readFile(dataFile(journals[0])), demoPrivateKey());
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.value().lines(SessionJournal::Kind::Result), twoResults);
}

TEST_F(SessionTest, TouchMonitorLogsScreenPointsAndStirsTheKeyPool) {
    // The window origin is added to each point, so (10, 20) becomes (110, 70) on the screen.
    host_->setWindowOrigin(QPoint(100, 50));
    answerForm(QStringLiteral("S7"), QStringLiteral("1"));
    ASSERT_TRUE(host_->StartSession());
    // StartSession fills the pool, and its bytes are copied so the stirring can be seen.
    ASSERT_TRUE(pool_.isFilled());
    const auto filled = pool_.bytes();
    host_->pointerDown(QPoint(10, 20));
    host_->pointerMove(QPoint(12, 20));
    host_->pointerUp(QPoint(12, 20));
    // Each of the three pointer events mixes once, which moves the index to 3.
    EXPECT_EQ(pool_.mixIndex(), 3);
    EXPECT_NE(pool_.bytes(), filled);
    QStringList texts;
    // Taking the part after the first tab drops the time stamp and leaves the text. The first line
    // is the demonstration-key notice.
    for (const QString& line : host_->sessionLog().lines()) texts << line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(texts, QStringList({demonstrationKeyNotice(), QStringLiteral("Touch at (110, 70)."), QStringLiteral("Drag to (112, 70)."),
                                  QStringLiteral("Release at (112, 70).")}));

    host_->EndSession();
    // The session's key is gone with it; touches between sessions are neither logged nor mixed.
    EXPECT_FALSE(pool_.isFilled());
    const int lines = host_->sessionLog().lines().size();
    host_->pointerDown(QPoint(10, 20));
    // After EndSession the index is back at 0, and a touch neither mixes nor adds a line.
    EXPECT_EQ(pool_.mixIndex(), 0);
    EXPECT_EQ(host_->sessionLog().lines().size(), lines);
}

}  // namespace
