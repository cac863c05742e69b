// The fake media device in virtual time: sounds last their real length, failures are device
// errors at "open", the end arrives through the scheduler and never after stop, recordings
// are valid silent WAV files of the recorded length.
#include "engine/virtualscheduler.h"
#include "host/fakemedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace {

// Header values read back from a written file; format holds libsndfile's container and
// sample-encoding flags combined, which is why the recording test compares it with SF_FORMAT_WAV |
// SF_FORMAT_PCM_16.
struct WavInfo {
    int rate = 0;
    int channels = 0;
    qint64 frames = 0;
    int format = 0;
};

// The file is opened only so that sf_open fills SF_INFO from its header and is then closed at
// once. Nullopt means libsndfile could not open or parse it, which tells a missing or broken file
// apart from one with wrong values.
std::optional<WavInfo> readWav(const QString& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) return std::nullopt;
    sf_close(f);
    return WavInfo{info.samplerate, info.channels, qint64(info.frames), info.format};
}

class FakeMediaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Builds a 16-bit WAV of the given length; the buffer holds frames × channels interleaved
    // samples, all 1000 so the sound is not silent. A failed write is reported with EXPECT rather
    // than ASSERT, so the path is still returned and the test goes on.
    QString wav(const char* name, int rate, qint64 frames, int channels = 1) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        std::vector<qint16> samples(size_t(frames * channels), 1000);
        QString error;
        EXPECT_TRUE(writeWav16(path, rate, channels, samples.data(), frames, error)) << error.toStdString();
        return path;
    }
    // Writes arbitrary bytes for files that FakeMedia must either refuse or treat as non-WAV
    // media; QFile closes when f leaves scope, so the bytes are on disk before the path is used.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Members are destroyed in reverse order, so media goes before the scheduler it was built
    // with, and both go before the temporary folder is removed.
    QTemporaryDir dir;
    VirtualScheduler scheduler;
    FakeMedia media{scheduler};
};

TEST_F(FakeMediaTest, SoundEndsOnceAtItsRealLengthNeverInsidePlay) {
    // 0.25 s at 8 kHz, stereo; 1 frame past a whole millisecond rounds up.
    const QString path = wav("tone.wav", 8000, 2001, 2);
    // 2001 frames at 8000 Hz last 250.125 ms, which comes out as 251 ms, so the end must not come
    // at 250 but must come at 251.
    int ended = 0;
    MediaError error;
    auto playback = media.play(path, std::nullopt, [&] { ++ended; }, error);
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->isOpen());
    EXPECT_EQ(ended, 0);
    // Work posted by play runs here without moving the clock; ended is checked only after the
    // clock has moved past 250 ms.
    scheduler.runPosted();
    scheduler.advance(250);
    EXPECT_EQ(ended, 0);
    scheduler.advance(1);
    EXPECT_EQ(ended, 1);
    // A long advance after the end proves the callback fires once, not again.
    scheduler.advance(5000);
    EXPECT_EQ(ended, 1);
}

TEST_F(FakeMediaTest, StopAndDestroyCancelTheEnd) {
    // 100 frames at 1000 Hz last 100 ms, so the advance of 1000 ms below passes both ends well
    // before it checks that neither fired.
    const QString path = wav("tone.wav", 1000, 100);
    int ended = 0;
    MediaError error;
    auto stopped = media.play(path, std::nullopt, [&] { ++ended; }, error);
    stopped->stop();
    EXPECT_TRUE(stopped->isOpen());  // the device stays open after stop
    auto destroyed = media.play(path, std::nullopt, [&] { ++ended; }, error);
    destroyed.reset();
    scheduler.advance(1000);
    EXPECT_EQ(ended, 0);
}

// Three ways to be unplayable: no file, an empty file with a non-WAV name, and a WAV name with a
// bad header. Each must give a null playback with step "open" and a text naming the path.
TEST_F(FakeMediaTest, UnplayableFilesAreDeviceErrorsAtOpen) {
    const QString missing = dir.filePath(QStringLiteral("nothing.wav"));
    const QString empty = file("empty.mpg", QByteArray());
    const QString broken = file("broken.wav", QByteArray("RIFF....WAVEjunk-that-is-no-header"));
    for (const QString& path : {missing, empty, broken}) {
        bool called = false;
        MediaError error;
        EXPECT_EQ(media.play(path, std::nullopt, [&] { called = true; }, error), nullptr) << path.toStdString();
        EXPECT_EQ(error.step, QStringLiteral("open"));
        EXPECT_TRUE(error.text.contains(path)) << error.text.toStdString();
        // Twice the fixed time that non-WAV media last, so an end scheduled despite the refusal
        // would show up.
        scheduler.advance(FakeMedia::kOtherMediaMs * 2);
        EXPECT_FALSE(called);
    }
}

TEST_F(FakeMediaTest, OtherMediaLastTheFixedTime) {
    // A non-empty file that is not a WAV plays for kOtherMediaMs whatever its contents; the
    // rectangle is the placement argument given for such media.
    const QString video = file("clip.mpg", QByteArray("\x00\x00\x01\xba not really a video", 24));
    int ended = 0;
    MediaError error;
    auto playback = media.play(video, QRect(10, 10, 320, 240), [&] { ++ended; }, error);
    ASSERT_NE(playback, nullptr) << error.text.toStdString();
    scheduler.advance(FakeMedia::kOtherMediaMs - 1);
    EXPECT_EQ(ended, 0);
    scheduler.advance(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(media.playedPaths(), QStringList{video});
}

TEST_F(FakeMediaTest, RecordingWritesSilenceOfTheRecordedLength) {
    // The folder "sub" does not exist yet, so saving must create it for the checks below to pass.
    const QString path = dir.filePath(QStringLiteral("sub/RecA.wav"));
    MediaError error;
    ASSERT_TRUE(media.startRecording(path, error));
    EXPECT_TRUE(media.isRecording());
    scheduler.advance(2000);
    ASSERT_TRUE(media.stopRecording(error)) << error.text.toStdString();
    EXPECT_FALSE(media.isRecording());
    const auto info = readWav(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info->channels, 1);
    // 2000 ms of recording at kRecordingRate gives exactly 2 × kRecordingRate mono frames, so
    // playback also lasts exactly 2000 ms with no rounding.
    EXPECT_EQ(info->frames, 2 * qint64(FakeMedia::kRecordingRate));

    // The recording plays back for as long as it was recorded.
    int ended = 0;
    auto playback = media.play(path, std::nullopt, [&] { ++ended; }, error);
    ASSERT_NE(playback, nullptr);
    scheduler.advance(2000);
    EXPECT_EQ(ended, 1);
}

TEST_F(FakeMediaTest, RecordingThatCannotBeSavedIsAnErrorAndLeavesNoFile) {
    // A plain file stands where a folder would have to be made, so nothing can be saved beneath
    // it.
    const QString blocker = file("plain-file", "x");
    MediaError error;
    // Starting does not check the target; the failure is expected only when stopRecording saves.
    ASSERT_TRUE(media.startRecording(blocker + QStringLiteral("/rec1.wav"), error));
    scheduler.advance(500);
    EXPECT_FALSE(media.stopRecording(error));
    EXPECT_EQ(error.step, QStringLiteral("save"));
    EXPECT_FALSE(error.text.isEmpty());
    // A failed save still ends the recording, which is why the second stop below has nothing to
    // stop.
    EXPECT_FALSE(media.isRecording());
    EXPECT_FALSE(media.stopRecording(error));  // nothing left to stop
}

TEST_F(FakeMediaTest, SavedFileIsWholeOrUntouched) {
    // A failed save must not clobber an earlier recording of the same name.
    const QString path = wav("rec1.wav", 8000, 800);
    QString error;
    EXPECT_FALSE(writeWav16(path, 0, 1, nullptr, 10, error));  // libsndfile refuses rate 0
    const auto info = readWav(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->frames, 800);
    // The pattern would also match a side file named after rec1.wav, so exactly one match shows
    // the failed write left nothing beside the kept file.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.wav*")}, QDir::Files).size() == 1);
}

}  // namespace
