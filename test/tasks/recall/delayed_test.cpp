// The delayed part of word-list learning: the delayed recall, the recognition answers as
// results, the reading aloud of every word into its own file, and the word lists' ends.

#include "spokenanswers.h"

#include "tasks/recall/recall3.h"

#include <QFileInfo>

namespace {

// Fixture for TQRecall3 steps. Each step is built on a fresh form and a started session. The
// helpers read the recognition buttons, the word card and the recording names back from the screen
// and the sound log.
class Delayed : public SpokenAnswersTest {
protected:
    Delayed() {
        // The five cues the step plays are B, C, D, E and A, each 400 ms of silence. The timeline
        // checked in the first test is built from these 400 ms lengths.
        for (const char* cue : {"B", "C", "D", "E", "A"}) sound(QStringLiteral("Sounds\\%1.wav").arg(QLatin1String(cue)), 400);
    }
    TQRecall3* makeStep(const QStringList& all, const QStringList& recognise) {
        form();
        host().StartSession();  // the answers are results of a session
        auto* s = add<TQRecall3>(QStringLiteral("REC2test1"));
        s->setProperty("WordsAll", all);
        s->setProperty("WordsRecognise", recognise);
        // RecordingTime sets the length of the delayed recall only, and in seconds it is the
        // clock's maximum: 6000 ms gives 6. Each word read aloud is still recorded for 5000 ms.
        s->setProperty("RecordingTime", 6000);
        s->setProperty("ClockText", QStringLiteral("30 seconds"));
        return s;
    }
    // The question counts as offered only when button 0 is visible and reads "Yes". answer() waits
    // on this before every touch, so no touch lands between two words.
    bool answersOffered() { return screen().buttons[0].visible && screen().buttons[0].caption == QStringLiteral("Yes"); }
    // digits[0] carries the recognition word. An empty string means it is hidden.
    QString wordShown() { return screen().digits[0].visible ? screen().digits[0].caption : QString(); }
    // Answers the recognition words one by one: 'y' touches Yes, 'n' No.
    void answer(const QString& answers) {
        for (QChar a : answers) {
            ASSERT_TRUE(waitUntil([this] { return answersOffered(); }));
            // 'y' touches button 0 (Yes); any other character touches button 1 (No).
            touch(screen().buttons[a == QLatin1Char('y') ? 0 : 1].bounds.center());
        }
    }
    // Gives the recording names in log order, with the 7-character "record " prefix cut off:
    // "record RecFACE.wav" gives "RecFACE.wav".
    QStringList wordsRecordedInto() {
        QStringList out;
        for (const QString& e : soundEvents())
            if (e.startsWith(QStringLiteral("record "))) out << e.mid(7);
        return out;
    }
};

TEST_F(Delayed, RecallRecognitionThenEveryWordReadAloudIntoItsOwnFile) {
    // Both lists end at their first empty entry, so FACE and BAND are read aloud and five
    // recognition words are asked.
    enter(makeStep({"FACE", "BAND", ""}, {"FACE", "SUGAR", "BAND", "TREE", "FISH", ""}));
    // B.wav, a 5 s pause, C.wav: the delayed recall runs for RecordingTime on its clock.
    ASSERT_TRUE(waitUntil([this] { return host().isRecording(); }));
    // Recording starts after B.wav (400), the 5000 ms pause and C.wav (400), that is at 5800 ms of
    // virtual time.
    EXPECT_EQ(clock().nowMs(), 400 + 5000 + 400);
    EXPECT_EQ(screen().clock.max(), 6);
    // One answer per recognition word. The pattern y, n, y, y, n reappears in the five result
    // lines below.
    answer(QStringLiteral("ynyyn"));
    ASSERT_TRUE(waitUntil([this] { return finished(); }));

    // Each result is the step name, the word's 1-based position in the recognition list and the
    // answer, separated by tabs.
    EXPECT_EQ(results(), QStringList({"REC2test1\t1\tyes", "REC2test1\t2\tno", "REC2test1\t3\tyes", "REC2test1\t4\tyes",
                                      "REC2test1\t5\tno"}));
    // rec7.wav holds the delayed recall. Each word read aloud goes to "Rec" + word + ".wav", in
    // list order.
    EXPECT_EQ(wordsRecordedInto(), QStringList({"rec7.wav", "RecFACE.wav", "RecBAND.wav"}));
    EXPECT_NEAR(recordedMs(QStringLiteral("rec7.wav")).value_or(0), 6000, 0.1);
    EXPECT_NEAR(recordedMs(QStringLiteral("RecFACE.wav")).value_or(0), 5000, 0.1);
    EXPECT_NEAR(recordedMs(QStringLiteral("RecBAND.wav")).value_or(0), 5000, 0.1);
    // D.wav and E.wav come after the recall and the recognition, and A.wav closes the step.
    EXPECT_EQ(soundEvents().filter(QStringLiteral("play ")),
              QStringList({"play B.wav", "play C.wav", "play D.wav", "play E.wav", "play A.wav"}));
}

TEST_F(Delayed, EachRecognitionWordIsShownWithYesAndNo) {
    // A list holding only the empty entry has no words. FACE is then the one recognition question.
    enter(makeStep({""}, {"FACE", ""}));
    ASSERT_TRUE(waitUntil([this] { return answersOffered(); }));
    EXPECT_EQ(wordShown(), QStringLiteral("FACE"));
    EXPECT_TRUE(screen().whiteCard.visible);
    EXPECT_EQ(screen().buttons[1].caption, QStringLiteral("No"));
    // Yes: left 20, top 70, right 40, bottom 80 percent of 1024 by 768.
    EXPECT_EQ(screen().buttons[0].bounds, QRect(204, 537, 205, 77));
}

TEST_F(Delayed, EmptyListsGoFromTheRecallStraightToTheClose) {
    // With both lists empty there is no question and no reading. Only the recall recording sits
    // between the opening and closing cues.
    enter(makeStep({""}, {""}));
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(soundEvents(), QStringList({"play B.wav", "play C.wav", "record rec7.wav", "play D.wav", "play E.wav", "play A.wav"}));
}

TEST_F(Delayed, ListsWithoutAClosingEmptyLineEndAtTheirLastWord) {
    // With no empty entry, each list runs to its last element: two words are asked and two are
    // read aloud.
    enter(makeStep({"FACE", "BAND"}, {"FACE", "TREE"}));
    answer(QStringLiteral("yn"));
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    EXPECT_EQ(results(), QStringList({"REC2test1\t1\tyes", "REC2test1\t2\tno"}));
    EXPECT_EQ(wordsRecordedInto(), QStringList({"rec7.wav", "RecFACE.wav", "RecBAND.wav"}));
}

TEST_F(Delayed, AWordThatWouldLeaveTheDataFolderIsAnAuthoringErrorAndNothingIsWrittenThere) {
    // "Rec/../../SPOKENOUT.wav" would land beside the data folder, "Recx\\EVIL.wav" in a folder of it.
    TQRecall3* s = makeStep({"FACE", "/../../SPOKENOUT", "x\\EVIL", ""}, {""});
    // ResetFor runs before the step is entered. The file checks below therefore cover the reset's
    // writes as well as the readings.
    s->ResetFor(&host());
    enter(s);
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    // Told once, with every bad word; the good word is still recorded.
    ASSERT_EQ(messages().size(), 1);
    // The bad words are joined with ", " in list order into the one message. The empty entry is
    // not among them, since it ends the list.
    EXPECT_TRUE(messages().value(0).contains(QStringLiteral("/../../SPOKENOUT, x\\EVIL"))) << messages().value(0).toStdString();
    // FACE still gets its reading. The two bad words get no file.
    EXPECT_EQ(wordsRecordedInto(), QStringList({"rec7.wav", "RecFACE.wav"}));
    QDir parent(dataDir());
    // Goes one folder up from the data folder, where "Rec/../../SPOKENOUT.wav" was expected to
    // land.
    parent.cdUp();
    EXPECT_FALSE(QFileInfo::exists(parent.filePath(QStringLiteral("SPOKENOUT.wav"))));
    // The folders "Rec" and "Recx" would have been made by writing the bad names.
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("Rec"))));
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("Recx"))));
}

TEST_F(Delayed, ResetWipesTheDelayedRecallAndEveryReading) {
    // Each file first holds "old speech". Only an overwrite by the reset can make it equal the
    // silent template.
    for (const char* f : {"rec7.wav", "RecFACE.wav", "RecBAND.wav"}) {
        QFile file(dataPath(QLatin1String(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old speech");
    }
    // LATER comes after the list's empty entry, so it lies past the list's end and the reset gives
    // it no file.
    makeStep({"FACE", "BAND", "", "LATER"}, {""})->ResetFor(&host());
    for (const char* f : {"rec7.wav", "RecFACE.wav", "RecBAND.wav"}) EXPECT_TRUE(isSilentTemplate(QLatin1String(f))) << f;
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("RecLATER.wav"))));
}

}  // namespace
