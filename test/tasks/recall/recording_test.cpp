// The microphone check and the single timed recording of the fluency tasks: what is shown
// when, the recording's length, the check's playback and repeat, an abort, and recordings
// that cannot be made.

#include "spokenanswers.h"

#include "tasks/recall/microphonetest.h"
#include "tasks/recall/plainrecording.h"

#include <QFileInfo>

namespace {

// Fixture for TQMicrophoneTest. The sounds are the first instruction (3000 ms), the narration
// before the playback (600 ms) and the question's narration (900 ms).
class MicrophoneCheck : public SpokenAnswersTest {
protected:
    MicrophoneCheck() {
        sound(QStringLiteral("Sounds\\mic1.wav"), 3000);
        sound(QStringLiteral("Sounds\\mic2.wav"), 600);
        sound(QStringLiteral("Sounds\\mic3.wav"), 900);
    }
    TQMicrophoneTest* makeStep() {
        auto* s = add<TQMicrophoneTest>(QStringLiteral("REC1prac"));
        s->setProperty("SoundFile", QStringLiteral("Sounds\\mic1.wav"));
        s->setProperty("SoundFile2", QStringLiteral("Sounds\\mic2.wav"));
        s->setProperty("SoundFile3", QStringLiteral("Sounds\\mic3.wav"));
        // The memo shows each InfoText line followed by a newline, the last one included.
        s->setProperty("InfoText", QStringList({"Touch CONTINUE,", "then count to five."}));
        s->setProperty("QuestionText", QStringList({"Could you hear yourself?"}));
        s->setProperty("TextBottom", 60);
        s->setProperty("ContinueText", QStringLiteral("CONTINUE"));
        s->setProperty("RecordingTime", 5000);
        s->setProperty("RecordingFile", QStringLiteral("RecTest.wav"));
        return s;
    }
    // True only when the button is visible and its caption matches exactly.
    bool offered(int button, const char* caption) {
        const ButtonItem& b = screen().buttons[button];
        return b.visible && b.caption == QLatin1String(caption);
    }
    void press(int button, const char* caption) {
        // press waits for the button first. If the button never appears, the test fails with the
        // caption in its message.
        ASSERT_TRUE(waitUntil([&] { return offered(button, caption); })) << caption;
        touch(screen().buttons[button].bounds.center());
    }
};

TEST_F(MicrophoneCheck, RecordsFiveSecondsPlaysThemBackAndAsks) {
    enter(makeStep());
    EXPECT_TRUE(offered(0, "CONTINUE"));
    EXPECT_EQ(screen().memo.caption, QStringLiteral("Touch CONTINUE,\nthen count to five.\n"));
    // One second into the 3000 ms mic1.wav. The press cuts the instruction short.
    advance(1000);
    press(0, "CONTINUE");  // stops the instruction and records
    EXPECT_TRUE(host().isRecording());
    // CONTINUE is hidden while recording, so it cannot be pressed a second time.
    EXPECT_FALSE(screen().buttons[0].visible);
    advance(5000);
    EXPECT_FALSE(host().isRecording());
    EXPECT_NEAR(recordedMs(QStringLiteral("RecTest.wav")).value_or(0), 5000, 0.1);
    // After the recording, QuestionText replaces the instruction in the memo.
    EXPECT_EQ(screen().memo.caption, QStringLiteral("Could you hear yourself?\n"));
    press(0, "OK");
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    // mic2, then the recording itself, then the question beside the OK and REPEAT buttons.
    EXPECT_EQ(soundEvents(), QStringList({"play mic1.wav", "record RecTest.wav", "play mic2.wav", "play RecTest.wav", "play mic3.wav"}));
}

TEST_F(MicrophoneCheck, RepeatWipesTheRecordingAndStartsOver) {
    enter(makeStep());
    press(0, "CONTINUE");
    advance(5000);
    // REPEAT appears as button 1 beside OK once the recording is done.
    press(1, "REPEAT");
    EXPECT_TRUE(isSilentTemplate(QStringLiteral("RecTest.wav")));
    EXPECT_TRUE(offered(0, "CONTINUE"));
    // Back at the start: only CONTINUE is shown.
    EXPECT_FALSE(screen().buttons[1].visible);
    EXPECT_EQ(soundEvents().last(), QStringLiteral("play mic1.wav"));  // the first instruction again
    press(0, "CONTINUE");
    EXPECT_TRUE(host().isRecording());
}

TEST_F(MicrophoneCheck, AnAbortStopsTheRecordingKeepsTheFileAndEndsTheStep) {
    TQMicrophoneTest* s = makeStep();
    enter(s);
    press(0, "CONTINUE");
    advance(2000);
    s->Stop();
    EXPECT_FALSE(host().isRecording());
    // The recording stopped by the abort is kept at its length so far.
    EXPECT_NEAR(recordedMs(QStringLiteral("RecTest.wav")).value_or(0), 2050, 0.1);  // from the press
    // A minute later the step has not finished and RecTest.wav was never played back.
    advance(60000);
    EXPECT_FALSE(finished());
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"RecTest.wav\".")));
}

// Fixture for TQPlainRecording, with a 4000 ms spoken instruction.
class Fluency : public SpokenAnswersTest {
protected:
    Fluency() { sound(QStringLiteral("Sounds\\fasS.wav"), 4000); }
    // Passing an empty string gives a step with no spoken instruction.
    TQPlainRecording* makeStep(const QString& instruction = QStringLiteral("Sounds\\fasS.wav")) {
        auto* s = add<TQPlainRecording>(QStringLiteral("FAStestS"));
        s->setProperty("SoundFile", instruction);
        s->setProperty("InfoText", QStringList({"Say words beginning with S."}));
        s->setProperty("ClockText", QStringLiteral("1 minute"));
        s->setProperty("RecordingTime", 60000);
        s->setProperty("RecordingFile", QStringLiteral("RecS.wav"));
        return s;
    }
};

TEST_F(Fluency, TheInstructionShowsWhileSpokenThenOneMinuteIsRecorded) {
    enter(makeStep());
    EXPECT_TRUE(screen().memo.visible);
    EXPECT_EQ(screen().memo.caption, QStringLiteral("Say words beginning with S.\n"));
    // The recording file is reset to the silent template on entry, before anything is recorded.
    EXPECT_TRUE(isSilentTemplate(QStringLiteral("RecS.wav")));
    // 3990 ms, then 10 ms more: recording starts exactly when the 4000 ms instruction ends.
    advance(3990);
    EXPECT_FALSE(host().isRecording());
    advance(10);
    EXPECT_TRUE(host().isRecording());
    EXPECT_FALSE(screen().memo.visible);
    EXPECT_TRUE(screen().clock.isVisible());
    EXPECT_EQ(screen().clock.max(), 60);
    EXPECT_EQ(screen().clock.caption(), QStringLiteral("1 minute"));
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    // 4000 ms of instruction plus 60000 ms of recording.
    EXPECT_EQ(finishedAt, 64000);
    // 60 s at the recorder's 22050 samples a second, to the sample.
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(dataPath(QStringLiteral("RecS.wav"))).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    // 60 × 22050 = 1323000 frames.
    EXPECT_EQ(info.frames, 60 * 22050);
}

TEST_F(Fluency, WithoutASpokenInstructionRecordingStartsAtOnce) {
    enter(makeStep(QString()));
    EXPECT_TRUE(host().isRecording());
    // The recorder is asked exactly once, for RecS.wav.
    EXPECT_EQ(log().filter(QStringLiteral("RecordSound")), QStringList({"RecordSound: \"RecS.wav\"."}));
}

TEST_F(Fluency, ARecordingThatCannotBeSavedIsLoggedShownAndTheTestGoesOn) {
    // A folder where the file should be: neither the reset nor the recording can write it.
    QDir(dataDir()).mkpath(QStringLiteral("RecS.wav"));
    enter(makeStep());
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    // Two message boxes open: the first before the recording, the second naming the file that
    // could not be saved.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().value(0), QStringLiteral("message: out not to be opend !"));
    EXPECT_TRUE(messages().value(1).startsWith(QStringLiteral("message: The recording \"RecS.wav\" could not be saved")))
        << messages().value(1).toStdString();
    // The failure is logged once, and no success line follows.
    EXPECT_EQ(log().filter(QStringLiteral("The recording \"RecS.wav\" could not be saved")).size(), 1);
    EXPECT_TRUE(log().filter(QStringLiteral("Recording saved")).isEmpty());
    // The folder is left where it was.
    EXPECT_TRUE(QFileInfo(dataPath(QStringLiteral("RecS.wav"))).isDir());
}

TEST_F(Fluency, ARecordingWithoutAFileNameIsRefusedAndTheTestGoesOn) {
    // The step has neither an instruction nor a recording file.
    TQPlainRecording* s = makeStep(QString());
    s->setProperty("RecordingFile", QString());
    enter(s);
    // Nothing is recorded, yet the step still runs to its end.
    EXPECT_FALSE(host().isRecording());
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    EXPECT_FALSE(messages().isEmpty());
    // The recorder is never called.
    EXPECT_TRUE(log().filter(QStringLiteral("RecordSound")).isEmpty());
}

}  // namespace
