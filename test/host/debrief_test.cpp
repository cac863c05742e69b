// The session's end as the operator saves it: the initial form names the package and sets
// the session number, the unsaved-results question's Yes opens the debriefing, which writes
// "debrief.txt" and the package and only then forgets the unsaved marker; and each session's
// encoded files survive the sessions after it.

#include "support/files.h"
#include "engine/admin.h"
#include "engine/infoscreens.h"
#include "results/demokeys.h"
#include "results/encodedfilereader.h"
#include "results/package.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QFile>

namespace {

// The session runs on form 0, the supervised one. The TQAdmin gets kEntries entries, each an info
// step "Title<i>" named "Entry <i>". JumpTo(i) counts as a restarted test, and the debriefing asks
// for a reason for it, naming it "Entry <i>".
class DebriefTest : public HostTest {
protected:
    DebriefTest() {
        form(0);  // supervised
        admin = add<TQAdmin>(QStringLiteral("Administration"));
        for (int i = 0; i < TQAdmin::kEntries; ++i) {
            admin->setFrameAt(i, add<TQInfo>(QStringLiteral("Title%1").arg(i)));
            admin->setNameAt(i, QStringLiteral("Entry %1").arg(i));
        }
    }

    // The TIniForm answer is OK with the subject and session typed in. Subject "S7" and session
    // "2" make the marker text and the package name "S7-2".
    void answerInitial(const QString& subject, const QString& session) {
        dialogs().queue({"TIniForm", modal::Ok, MessageAnswer::Cancel, {{"edSubject", subject}, {"lbVersion", session}}});
    }
    // The TFinalFrm answer carries only the given fields; result defaults to OK.
    void answerFinal(QMap<QString, QString> fields, int result = modal::Ok) {
        dialogs().queue({"TFinalFrm", result, MessageAnswer::Cancel, std::move(fields)});
    }
    // The answer for the next message box: an empty form class with modal::None marks it as a
    // message, not a form.
    void answerMessage(MessageAnswer a) { dialogs().queue({QString(), modal::None, a, {}}); }

    // A whole supervised session that writes one result, with a recording left in the data folder.
    void session(const QString& subject, const QString& session, const QString& value = "1") {
        // Answers are taken in the order the dialogs appear. A caller that leaves an unsaved
        // session behind queues its question's answer before calling this, because the question
        // comes before TIniForm.
        answerInitial(subject, session);
        ASSERT_TRUE(host().StartSession());
        host().SetResultSection("A");
        host().WriteResult("x", value);
        host().EndSession();
    }
    // Decodes with the demonstration private key. A file that fails is reported with its path and
    // yields an empty list, so the comparison fails instead of reading a bad value.
    QStringList decodedLines(const QString& path) {
        const ErrorOr<QStringList> lines = decodeEncodedFile(readFile(path), demoPrivateKey());
        EXPECT_TRUE(lines.ok()) << path.toStdString() << ": " << lines.error().toStdString();
        return lines.ok() ? lines.value() : QStringList();
    }
    // "hot.txt" holds "<subject>-<session>" while the session's results are unsaved.
    QString hot() { return QString::fromLocal8Bit(readFile(dataPath("hot.txt"))); }

    TQAdmin* admin = nullptr;
};

}  // namespace

TEST_F(DebriefTest, InitialFormSetsTheSessionNumberAndNamesThePackage) {
    session("S7", "2");
    // A started session switches control mode to 1.
    EXPECT_EQ(host().GetControlMode(), 1);
    EXPECT_EQ(hot(), "S7-2");
    writeSilentWav(dataPath("rec1.wav"), 300);
    answerFinal({{"edID", "OP1"}});
    ASSERT_TRUE(host().Debrief());
    EXPECT_TRUE(QFile::exists(dataPath("packages/S7-2.pmb")));
    // The marker is removed only after the package is written.
    EXPECT_FALSE(QFile::exists(dataPath("hot.txt")));
}

TEST_F(DebriefTest, SavingTheUnsavedSessionWritesDebriefingAndPackageThenStartsTheNext) {
    answerInitial("AB 12", "1");
    ASSERT_TRUE(host().StartSession());
    // Two jumps give TestsRestarted 2 and reason rows 0 and 1, in jump order, for Entry 3 and
    // Entry 11.
    admin->JumpTo(&host(), 3);
    admin->JumpTo(&host(), 11);
    host().SetResultSection("A");
    host().WriteResult("x", "1");
    host().EndSession();
    // The recording ends up in the package as "rec1.mp3".
    writeSilentWav(dataPath("rec1.wav"), 500);

    // Yes to the unsaved-results question opens TFinalFrm before the new session's TIniForm.
    answerMessage(MessageAnswer::Yes);
    answerFinal({{"edID", "OP1"}, {"edComments", "a quiet room"}, {"reason0", "Restroom"}, {"reason1", "Other"}});
    answerInitial("S8", "2");
    ASSERT_TRUE(host().StartSession());
    EXPECT_EQ(dialogs().shown(),
              (QStringList{"form: TIniForm",
                           "message: Test results for \"AB 12-1\" haven't been saved, yet. Do you want to save them now?",
                           "form: TFinalFrm", "notice: The session is saved in the package\n" + dataPath("packages/AB 12-1.pmb"),
                           "form: TIniForm"}))
        << "the debriefing ends with the package's path on screen";
    const QString packagePath = dataPath("packages/AB 12-1.pmb");
    // debrief.txt holds SavedAs and Comments in quotes, then OperatorID, TestsRestarted and one
    // tab-separated row per jump: index, quoted entry name, quoted reason.
    EXPECT_EQ(QString::fromUtf8(readFile(dataPath("debrief.txt"))),
              "SavedAs\t\"" + packagePath + "\"\nComments\t\"a quiet room\"\nOperatorID\tOP1\nTestsRestarted\t2\n"
              "0\t\"Entry 3\"\t\"Restroom\"\n1\t\"Entry 11\"\t\"Other\"\n");
    const auto records = package::read(packagePath);
    ASSERT_TRUE(records.ok()) << records.error().toStdString();
    QStringList names;
    for (const auto& r : records.value()) names << r.name;
    // Record order in the package: results, debriefing, log, then the recordings.
    EXPECT_EQ(names, (QStringList{"results.pmtxt", "debrief.txt", "testlog.txt", "rec1.mp3"}));
    EXPECT_EQ(decodedLines(dataPath("results.pmtxt")), QStringList{"A\tx\t1"});
    // The new session's marker replaces the saved one.
    EXPECT_EQ(hot(), "S8-2");  // the new session's marker
}

TEST_F(DebriefTest, AnEmptyOperatorIdKeepsTheFormOpenAndWritesNothing) {
    session("S7", "1");
    answerMessage(MessageAnswer::Yes);
    answerFinal({{"edComments", "c"}});
    // No second answer: the form, shown again, is cancelled and so is the new session.
    EXPECT_FALSE(host().StartSession());
    // mid(2) skips TIniForm and the question; the refusal shows a message and then the form again.
    EXPECT_EQ(dialogs().shown().mid(2), (QStringList{"form: TFinalFrm", "message: Please enter your ID.", "form: TFinalFrm"}));
    EXPECT_FALSE(QFile::exists(dataPath("debrief.txt")));
    // The packages folder may exist, but it must hold no file.
    EXPECT_FALSE(QDir(dataPath("packages")).exists() && !QDir(dataPath("packages")).isEmpty());
    EXPECT_EQ(hot(), "S7-1");
}

TEST_F(DebriefTest, AMissingReasonKeepsTheFormOpen) {
    answerInitial("S7", "1");
    ASSERT_TRUE(host().StartSession());
    // One jump needs one reason, so the first TFinalFrm, which has an ID but no reason0, is
    // refused.
    admin->JumpTo(&host(), 5);
    host().EndSession();
    answerFinal({{"edID", "OP1"}});
    answerFinal({{"reason0", "Hardware Issue"}});  // the ID typed before stays in the form
    // Debrief is called directly, with no unsaved question, so mid(1) skips only TIniForm.
    ASSERT_TRUE(host().Debrief());
    EXPECT_EQ(dialogs().shown().mid(1),
              (QStringList{"form: TFinalFrm", "message: Please select a reason for restarting the test \"Entry 5\".",
                           "form: TFinalFrm", "notice: The session is saved in the package\n" + dataPath("packages/S7-1.pmb")}));
    EXPECT_TRUE(readFile(dataPath("debrief.txt")).endsWith("0\t\"Entry 5\"\t\"Hardware Issue\"\n"));
}

TEST_F(DebriefTest, APackageThatCannotBeCreatedIsReportedAndTheFormStays) {
    session("S7", "1");
    // A plain file named "blocked" makes any path inside it impossible to create.
    QFile blocker(dataPath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // edFileName takes the place of the default path under "packages".
    answerFinal({{"edID", "OP1"}, {"edFileName", dataPath("blocked/S7-1.pmb")}});
    EXPECT_FALSE(host().Debrief());
    EXPECT_EQ(dialogs().shown().mid(1), (QStringList{"form: TFinalFrm", "message: Failed to create the file.", "form: TFinalFrm"}));
    EXPECT_FALSE(QFile::exists(dataPath("debrief.txt")));
    EXPECT_EQ(hot(), "S7-1");
}

TEST_F(DebriefTest, APackageThatFailsToBeWrittenKeepsTheSessionUnsaved) {
    session("S7", "1");
    ASSERT_TRUE(QFile::remove(dataPath("testlog.txt")));  // the package cannot be completed
    answerFinal({{"edID", "OP1"}});
    // The failure names the package path, leaves no partial package behind and keeps the marker.
    EXPECT_FALSE(host().Debrief());
    const QString packagePath = dataPath("packages/S7-1.pmb");
    EXPECT_EQ(dialogs().shown().mid(1),
              (QStringList{"form: TFinalFrm", "message: Failed to write to a file: " + packagePath, "form: TFinalFrm"}));
    EXPECT_FALSE(QFile::exists(packagePath));
    EXPECT_EQ(hot(), "S7-1") << "a failed save must not look saved";
}

TEST_F(DebriefTest, EarlierSessionsFilesAreKeptUnderTheirSubjectAndSession) {
    session("S7", "1", "first");
    answerMessage(MessageAnswer::No);
    session("S8", "2", "second");
    answerMessage(MessageAnswer::No);
    session("S7", "1", "third");  // the same subject and session again
    // When the next session starts, the previous session's results and log get a
    // "-<subject>-<session>" tag. Running S7-1 again keeps the first S7-1 file and writes the
    // third run to the plain name.
    EXPECT_EQ(decodedLines(dataPath("results.pmtxt")), QStringList{"A\tx\tthird"});
    EXPECT_EQ(decodedLines(dataPath("results-S7-1.pmtxt")), QStringList{"A\tx\tfirst"});
    EXPECT_EQ(decodedLines(dataPath("results-S8-2.pmtxt")), QStringList{"A\tx\tsecond"});
    // The log records each written result as "<section>.<name> = <value>".
    EXPECT_FALSE(decodedLines(dataPath("testlog-S7-1.txt")).filter("A.x = first").isEmpty());
    EXPECT_FALSE(decodedLines(dataPath("testlog-S8-2.txt")).filter("A.x = second").isEmpty());
    // Only earlier sessions get a tagged name; the latest keeps the plain one.
    EXPECT_EQ(QDir(dataDir()).entryList({"results*.pmtxt"}, QDir::Files, QDir::Name),
              (QStringList{"results-S7-1.pmtxt", "results-S8-2.pmtxt", "results.pmtxt"}));
}

TEST_F(DebriefTest, AnEarlierSessionsRecordingsAreKeptBeforeTheNextSessionRecords) {
    session("S7", "1");
    writeSilentWav(dataPath("rec1.wav"), 300);
    writeSilentWav(dataPath("RecFACE.wav"), 200);
    writeSilentWav(dataPath("RecTest.wav"), 100);  // the microphone check: not a spoken answer
    const QByteArray first = readFile(dataPath("rec1.wav")), face = readFile(dataPath("RecFACE.wav"));
    answerMessage(MessageAnswer::No);
    session("S8", "2");
    writeSilentWav(dataPath("rec1.wav"), 500);
    const QByteArray second = readFile(dataPath("rec1.wav"));
    answerMessage(MessageAnswer::No);
    session("S9", "1");

    auto files = [this](const char* folder) {
        QStringList names = QDir(dataPath(folder)).entryList(QDir::Files);
        names.sort();
        return names;
    };
    // Sorting puts "RecFACE.wav" before "rec1.wav" because uppercase 'R' sorts before lowercase
    // 'r'.
    EXPECT_EQ(files("recordings-S7-1"), (QStringList{"RecFACE.wav", "rec1.wav"}));
    EXPECT_EQ(readFile(dataPath("recordings-S7-1/rec1.wav")), first);
    EXPECT_EQ(readFile(dataPath("recordings-S7-1/RecFACE.wav")), face);
    EXPECT_EQ(files("recordings-S8-2"), QStringList{"rec1.wav"});
    EXPECT_EQ(readFile(dataPath("recordings-S8-2/rec1.wav")), second);
    // Recordings are moved, not copied, so the new session starts with no rec1.wav, while
    // RecTest.wav stays where it is.
    EXPECT_FALSE(QFile::exists(dataPath("rec1.wav")));
    EXPECT_TRUE(QFile::exists(dataPath("RecTest.wav")));
    // The session's log says where they went.
    EXPECT_FALSE(decodedLines(dataPath("testlog-S8-2.txt")).filter("recordings of the earlier session kept in").isEmpty());
}

// Text pasted into the forms cannot forge record lines: line breaks of every kind and other
// control characters become spaces, and each field keeps its one line in "debrief.txt", in
// the package's record and in the marker.
TEST_F(DebriefTest, PastedLineBreaksAndControlCharactersStayInsideTheirField) {
    // The newline and the tab each become a space, so the subject reads "S7 OperatorID X" and the
    // package is "S7 OperatorID X-1.pmb".
    answerInitial("S7\nOperatorID\tX", "1");
    ASSERT_TRUE(host().StartSession());
    admin->JumpTo(&host(), 3);
    host().EndSession();
    EXPECT_EQ(hot(), "S7 OperatorID X-1");
    answerFinal({{"edID", "OP1\r\nTestsRestarted\t0"},
                 {"edComments", QString::fromUtf8("calm\nOperatorID\tEVIL\r\nthen\rfine\x1b[2J\u2028done")},
                 {"reason0", "Other"}});
    ASSERT_TRUE(host().Debrief());
    const QString packagePath = dataPath("packages/S7 OperatorID X-1.pmb");
    const QByteArray expected = "SavedAs\t\"" + packagePath.toUtf8() +
                                "\"\n"
                                "Comments\t\"calm OperatorID EVIL then fine [2J done\"\n"
                                "OperatorID\tOP1 TestsRestarted 0\n"
                                "TestsRestarted\t1\n"
                                "0\t\"Entry 3\"\t\"Other\"\n";
    EXPECT_EQ(readFile(dataPath("debrief.txt")), expected);
    const auto records = package::read(packagePath);
    ASSERT_TRUE(records.ok()) << records.error().toStdString();
    // The debriefing is the package's second record, byte for byte the same as debrief.txt.
    ASSERT_GE(records.value().size(), 2u);
    EXPECT_EQ(records.value()[1].name, "debrief.txt");
    EXPECT_EQ(records.value()[1].data, expected);
}
