// Sound through the host: one player at a time, which completion handler runs, the StopPlay
// cases, a sound that cannot be played, and recording.

#include "support/hostfixture.h"

#include <QFileInfo>
#include <sndfile.h>

namespace {

class Sound : public HostTest {
protected:
    Sound() {
        // a.wav lasts 1200 ms and b.wav 400 ms, the lengths the timings below rely on.
        writeSilentWav(dataPath(QStringLiteral("a.wav")), 1200);
        writeSilentWav(dataPath(QStringLiteral("b.wav")), 400);
    }
    Handler note(const QString& what) {
        // Each handler records its name and the virtual time it ran, such as "b@400".
        return Handler(nullptr, [this, what](QObject*) { calls << QStringLiteral("%1@%2").arg(what).arg(clock().nowMs()); });
    }
    QStringList calls;
};

TEST_F(Sound, OnlyTheLastPlaybackCallsItsHandlerAndNeverInsidePlayFile) {
    // Both start at the same moment, and the second replaces the first player.
    host().PlayFile(QStringLiteral("a.wav"), std::nullopt, note(QStringLiteral("a")));
    host().PlayFile(QStringLiteral("b.wav"), std::nullopt, note(QStringLiteral("b")));
    EXPECT_TRUE(calls.isEmpty());
    advance(5000);
    // a's handler never runs. b's runs once, 400 ms after it started, when it ends.
    EXPECT_EQ(calls, QStringList{QStringLiteral("b@400")});
    EXPECT_EQ(takeLog(), QStringList({QStringLiteral("PlayFile: \"a.wav\"."), QStringLiteral("PlayFile: \"b.wav\"."),
                                      QStringLiteral("PlayFileNotify Execute")}));
}

TEST_F(Sound, StopPlayCases) {
    // With no player, StopPlay logs the Default case.
    host().StopPlay();
    EXPECT_EQ(takeLog(), QStringList{QStringLiteral("StopPlay Default")});
    host().PlayFile(QStringLiteral("a.wav"), std::nullopt, note(QStringLiteral("a")));
    takeLog();
    advance(100);
    host().StopPlay();
    host().StopPlay();  // the stopped device is still open
    advance(5000);
    EXPECT_TRUE(calls.isEmpty());
    // Stopping a cancels its handler for good, even after its 1200 ms would have passed.
    EXPECT_EQ(takeLog(), QStringList({QStringLiteral("StopPlay Active"), QStringLiteral("StopPlay Active")}));

    host().PlayFile(QStringLiteral("b.wav"), std::nullopt, Handler());
    advance(400);  // ended by itself: the player is gone
    // After playback ended by itself, its notification logged Iddle for the empty handler, and
    // StopPlay falls back to Default.
    host().StopPlay();
    EXPECT_EQ(takeLog(), QStringList({QStringLiteral("PlayFile: \"b.wav\"."), QStringLiteral("PlayFileNotify Iddle"),
                                      QStringLiteral("StopPlay Default")}));
}

TEST_F(Sound, RecordingIsStoppedByStopPlayAndSavedInTheDataFolder) {
    // With no recording, StopRecording logs nothing.
    host().StopRecording();
    EXPECT_TRUE(takeLog().isEmpty());
    host().RecordSound(QStringLiteral("RecBAND.wav"));
    EXPECT_TRUE(host().isRecording());
    advance(2000);
    // StopPlay also ends a recording, which is saved in the data folder under the given name.
    host().StopPlay();
    EXPECT_FALSE(host().isRecording());
    EXPECT_EQ(takeLog(), QStringList({QStringLiteral("RecordSound: \"RecBAND.wav\"."), QStringLiteral("StopRecording Active"),
                                      QStringLiteral("Recording saved: \"RecBAND.wav\".")}));
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(dataPath(QStringLiteral("RecBAND.wav"))).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    // The saved file lasts about the 2000 ms that passed, to within 10 ms.
    EXPECT_NEAR(double(info.frames) / info.samplerate, 2.0, 0.01);
}

TEST_F(Sound, PlayFileDuringARecordingLeavesItRunningButForgotten) {
    host().RecordSound(QStringLiteral("rec1.wav"));
    host().PlayFile(QStringLiteral("b.wav"), std::nullopt, Handler());
    // PlayFile drops the host's hold on the recording, so isRecording turns false, and a later
    // StopRecording finds nothing to stop and logs nothing.
    EXPECT_FALSE(host().isRecording());
    takeLog();
    host().StopRecording();
    EXPECT_TRUE(takeLog().isEmpty());
}

}  // namespace
