// Word-list learning: the chain of narration, list readings and recordings, the recall
// periods and their clock, the pause before the last recall, and the wiping of recordings.

#include "spokenanswers.h"

#include "tasks/recall/recall2.h"

namespace {

// Fixture for TQRecall2. Each narration has a fixed silent length, so the recall start and stop
// times can be checked to the millisecond.
class Learning : public SpokenAnswersTest {
protected:
    Learning() {
        // Sets the lengths the timeline is summed from: 1.wav 1000, 2.wav 200, 4.wav 500, the cues
        // 5, 6 and 8 at 700 each, A.wav 300, and the two lists at 3000 and 2500.
        sound(QStringLiteral("Sounds\\1.wav"), 1000);
        sound(QStringLiteral("Sounds\\2.wav"), 200);
        sound(QStringLiteral("Sounds\\4.wav"), 500);
        for (const char* cue : {"5", "6", "8"}) sound(QStringLiteral("Sounds\\%1.wav").arg(QLatin1String(cue)), 700);
        sound(QStringLiteral("Sounds\\A.wav"), 300);
        sound(QStringLiteral("Sounds\\first.wav"), 3000);
        sound(QStringLiteral("Sounds\\second.wav"), 2500);
    }
    TQRecall2* makeStep() {
        auto* s = add<TQRecall2>(QStringLiteral("REC1test1"));
        s->setProperty("Step02_SoundFile_1", QStringLiteral("Sounds\\first.wav"));
        s->setProperty("Step02_SoundFile_2", QStringLiteral("Sounds\\second.wav"));
        // ClockText is the caption the recall clock shows.
        s->setProperty("ClockText", QStringLiteral("30 seconds"));
        return s;
    }
    // When each recording started and stopped, as "rec1.wav@4700-34700".
    QStringList recordingTimes() {
        QStringList out;
        while (waitUntil([this] { return host().isRecording() || finished(); }) && !finished()) {
            const qint64 from = clock().nowMs();
            // Takes the file from the latest "RecordSound: " line: the 14-character prefix is cut
            // and then the closing quote and period. "RecordSound: \"rec1.wav\"." gives rec1.wav.
            const QString file = log().filter(QStringLiteral("RecordSound: ")).last().mid(14).chopped(2);
            // Waiting for the stop makes the second time the recording's end and not the start of
            // the next cue.
            EXPECT_TRUE(waitUntil([this] { return !host().isRecording(); }));
            out << QStringLiteral("%1@%2-%3").arg(file).arg(from).arg(clock().nowMs());
        }
        return out;
    }
};

TEST_F(Learning, SixRecallsEachStartingAsItsCueEndsWithAPauseBeforeTheLast) {
    enter(makeStep());
    // 1.wav (1000), 2.wav (200), the list (3000), 4.wav (500): the first recall at 4700, 30 s
    // long (RecordingTime left at -1). Each later one: 5.wav or 6.wav (700), 2.wav, the
    // reading (3000, the second list 2500), 4.wav. The last: a 2 s pause, 8.wav, 4.wav.
    EXPECT_EQ(recordingTimes(), QStringList({"rec1.wav@4700-34700", "rec2.wav@39100-69100", "rec3.wav@73500-103500",
                                             "rec4.wav@107900-137900", "rec5.wav@141800-171800", "rec6.wav@175000-205000"}));
    // rec6 stops at 205000, and A.wav adds 300.
    EXPECT_EQ(finishedAt, 205300);  // A.wav ends the step
    // 5.wav comes before the second to fourth recalls, which reread the first list. 6.wav comes
    // before the fifth, which reads the second list. The sixth has no list reading.
    EXPECT_EQ(soundEvents(),
              QStringList({"play 1.wav", "play 2.wav", "play first.wav", "play 4.wav", "record rec1.wav",  //
                           "play 5.wav", "play 2.wav", "play first.wav", "play 4.wav", "record rec2.wav",   //
                           "play 5.wav", "play 2.wav", "play first.wav", "play 4.wav", "record rec3.wav",   //
                           "play 5.wav", "play 2.wav", "play first.wav", "play 4.wav", "record rec4.wav",   //
                           "play 6.wav", "play 2.wav", "play second.wav", "play 4.wav", "record rec5.wav", //
                           "play 8.wav", "play 4.wav", "record rec6.wav", "play A.wav"}));
    // RecordingTime is left unset, so every recall lasts 30000 ms.
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(recordedMs(QStringLiteral("rec%1.wav").arg(i)).value_or(0), 30000, 0.1) << i;
}

TEST_F(Learning, TheClockCountsTheRecallPeriodInSeconds) {
    // RecordingTime -1 and 999 both give a 30-second clock. Stop ends each loop's step before the
    // next one is built and entered.
    for (int configured : {-1, 999}) {
        TQRecall2* s = makeStep();
        s->setProperty("RecordingTime", configured);
        enter(s);
        ASSERT_TRUE(waitUntil([this] { return host().isRecording(); }));
        EXPECT_TRUE(screen().clock.isVisible());
        EXPECT_EQ(screen().clock.max(), 30) << configured;
        EXPECT_EQ(screen().clock.caption(), QStringLiteral("30 seconds"));
        s->Stop();
    }
    TQRecall2* s = makeStep();
    // 4000 ms gives a clock maximum of 4 and a recall of exactly 4000 ms of virtual time.
    s->setProperty("RecordingTime", 4000);
    enter(s);
    ASSERT_TRUE(waitUntil([this] { return host().isRecording(); }));
    EXPECT_EQ(screen().clock.max(), 4);
    const qint64 from = clock().nowMs();
    ASSERT_TRUE(waitUntil([this] { return !host().isRecording(); }));
    EXPECT_EQ(clock().nowMs() - from, 4000);
}

TEST_F(Learning, ResetWipesEveryRecordingWithTheSilentTemplate) {
    for (int i = 1; i <= 6; ++i) {
        // Each rec file first holds "old speech", so only an overwrite by the reset can make it
        // match the template.
        QFile f(dataPath(QStringLiteral("rec%1.wav").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old speech");
    }
    TQRecall2* s = makeStep();
    // ResetFor alone, without entering the step, rewrites all six recordings.
    s->ResetFor(&host());
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(isSilentTemplate(QStringLiteral("rec%1.wav").arg(i))) << i;
    // No message box opens while Sounds/Empty.wav exists.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Learning, WithoutTheSilentTemplateTheOperatorIsToldAndTheRecallIsRecordedAnyway) {
    // Deletes the silent template that the fixture wrote.
    QFile::remove(dataPath(QStringLiteral("Sounds/Empty.wav")));
    enter(makeStep());
    ASSERT_TRUE(waitUntil([this] { return host().isRecording(); }));
    // The message text is checked exactly as shown, spelling included.
    EXPECT_EQ(messages(), QStringList({"message: Empty not to be opend !"}));
    // The recall still runs its full 30 s after the message.
    advance(30000);
    EXPECT_NEAR(recordedMs(QStringLiteral("rec1.wav")).value_or(0), 30000, 0.1);
}

TEST_F(Learning, AnAbortKeepsWhatWasSaidAndEndsTheChain) {
    TQRecall2* s = makeStep();
    enter(s);
    ASSERT_TRUE(waitUntil([this] { return host().isRecording(); }));
    advance(12000);
    // Stops 12 s into the first recall.
    s->Stop();
    EXPECT_FALSE(host().isRecording());
    EXPECT_NEAR(recordedMs(QStringLiteral("rec1.wav")).value_or(0), 12000, 0.1);
    // Records the log's length before 300 s more pass. The unchanged length shows that no cue,
    // reading or recording follows the abort.
    const int lines = log().size();
    advance(300000);
    EXPECT_EQ(log().size(), lines);
    // Stop does not report the end, so finishedAt stays -1.
    EXPECT_FALSE(finished());
}

}  // namespace
