// The real media device against the null audio sink and sine source that the test run
// starts: sounds end once and not before they were played, stopped sounds never end,
// failures are device errors, recordings are valid WAV files of the recorded length.
#include "host/fakemedia.h"
#include "window/audiostream.h"
#include "window/qtmedia.h"
#include "window/videoplayback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace {

// Audio tests need the sound server that the test run starts, which is announced through
// PULSE_SERVER.
bool audioAvailable() { return !qEnvironmentVariableIsEmpty("PULSE_SERVER"); }

// GTEST_SKIP returns from the test body, so this has to be the first statement of a test that
// plays or records sound.
#define REQUIRE_AUDIO()                                                                                     \
    if (!audioAvailable()) GTEST_SKIP() << "No audio device here (PULSE_SERVER is not set); run through ./do test."

// Runs the event loop until `done` or `limitMs` of real time have passed.
template <typename F>
void waitFor(F done, int limitMs) {
    // Processes events for at most 5 ms at a time, so timers and device callbacks get their turns;
    // it returns as soon as done() is true or the real-time limit has passed.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop for the full time with no early exit, used to show that nothing further
// happens, such as a second end.
void pumpFor(int ms) {
    waitFor([] { return false; }, ms);
}

// Each test gets its own temporary folder for generated files and a media device without a parent
// widget.
class QtMediaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A sine tone of `ms` milliseconds.
    QString tone(const char* name, int ms, int rate = 22050, int channels = 1) {
        // frames = rate * ms / 1000, so 300 ms at 22050 Hz gives 6615 frames and 0 ms gives an
        // empty file; the 440 Hz sine has an amplitude of 8000 and the same sample goes to every
        // channel. A failed write is recorded, but the path is still returned.
        const qint64 frames = qint64(rate) * ms / 1000;
        std::vector<qint16> samples(size_t(frames * channels));
        for (qint64 i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[size_t(i * channels + c)] = qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / rate));
        const QString path = dir.filePath(QString::fromUtf8(name));
        QString error;
        EXPECT_TRUE(writeWav16(path, rate, channels, samples.data(), frames, error)) << error.toStdString();
        return path;
    }
    QTemporaryDir dir;
    QtMedia media{nullptr};
};

// Covers mono, stereo, an odd rate and an empty sound; each must report its end exactly once,
// never from inside play(), and no earlier than 30 ms before its own length, with a limit of its
// length plus 8 s of real time.
TEST_F(QtMediaTest, SoundEndsOnceAndNotBeforeItWasPlayed) {
    REQUIRE_AUDIO();
    struct Case {
        const char* name;
        int ms, rate, channels;
    };
    for (const Case c : {Case{"mono.wav", 300, 22050, 1}, Case{"stereo.wav", 120, 48000, 2}, Case{"odd.wav", 200, 11025, 1},
                         Case{"empty.wav", 0, 22050, 1}}) {
        const QString path = tone(c.name, c.ms, c.rate, c.channels);
        int ended = 0;
        qint64 endedAtMs = -1;
        QElapsedTimer clock;
        clock.start();
        MediaError error;
        auto playback = media.play(path, std::nullopt, [&] {
            ++ended;
            endedAtMs = clock.elapsed();
        }, error);
        ASSERT_NE(playback, nullptr) << error.text.toStdString();
        EXPECT_TRUE(playback->isOpen());
        EXPECT_EQ(ended, 0) << "the end must never be reported inside play()";
        waitFor([&] { return ended > 0; }, c.ms + 8000);
        ASSERT_EQ(ended, 1) << c.name << ": no end within the time allowed";
        // Allow a little for the device's own clock running ahead of ours.
        EXPECT_GE(endedAtMs, c.ms - 30) << c.name;
        // Another 300 ms of events must bring no second end.
        pumpFor(300);
        EXPECT_EQ(ended, 1) << c.name;
    }
}

// One playback is stopped after 50 ms and another destroyed; the stopped one still reports itself
// open. A third playback of the same length is started after both, so once it has ended the other
// two would have ended too, and neither may report it.
TEST_F(QtMediaTest, StoppedOrDestroyedPlaybackNeverEnds) {
    REQUIRE_AUDIO();
    const QString path = tone("tone.wav", 150);
    int stoppedEnded = 0, destroyedEnded = 0, referenceEnded = 0;
    MediaError error;
    auto stopped = media.play(path, std::nullopt, [&] { ++stoppedEnded; }, error);
    auto destroyed = media.play(path, std::nullopt, [&] { ++destroyedEnded; }, error);
    ASSERT_TRUE(stopped && destroyed) << error.text.toStdString();
    pumpFor(50);
    stopped->stop();
    EXPECT_TRUE(stopped->isOpen());
    destroyed.reset();
    // A sound started now ends after the other two would have.
    auto reference = media.play(path, std::nullopt, [&] { ++referenceEnded; }, error);
    ASSERT_NE(reference, nullptr) << error.text.toStdString();
    waitFor([&] { return referenceEnded > 0; }, 9000);
    pumpFor(200);
    EXPECT_EQ(referenceEnded, 1);
    EXPECT_EQ(stoppedEnded, 0);
    EXPECT_EQ(destroyedEnded, 0);
}

// Started together, each sound ends no earlier than 30 ms before its own length, and the shorter
// one ends first.
TEST_F(QtMediaTest, OverlappingSoundsEachEndAfterTheirOwnLength) {
    REQUIRE_AUDIO();
    const QString longer = tone("long.wav", 400), shorter = tone("short.wav", 100);
    qint64 longEndMs = -1, shortEndMs = -1;
    QElapsedTimer clock;
    clock.start();
    MediaError error;
    auto a = media.play(longer, std::nullopt, [&] { longEndMs = clock.elapsed(); }, error);
    auto b = media.play(shorter, std::nullopt, [&] { shortEndMs = clock.elapsed(); }, error);
    ASSERT_TRUE(a && b) << error.text.toStdString();
    waitFor([&] { return longEndMs >= 0; }, 9000);
    EXPECT_GE(shortEndMs, 100 - 30);
    EXPECT_GE(longEndMs, 400 - 30);
    EXPECT_LT(shortEndMs, longEndMs);
}

// The output stream is opened once per device and fed with silence between sounds, so it
// never runs dry and every player of the process shares it.
TEST_F(QtMediaTest, OutputStreamStaysOpenAndFedBetweenSounds) {
    // forDevice hands back the same stream for the same device, including after another QtMedia
    // has been constructed.
    REQUIRE_AUDIO();
    QString error;
    AudioStream* stream = AudioStream::forDevice(QMediaDevices::defaultAudioOutput(), error);
    ASSERT_NE(stream, nullptr) << error.toStdString();
    QtMedia another(nullptr);
    EXPECT_EQ(AudioStream::forDevice(QMediaDevices::defaultAudioOutput(), error), stream);
    // A new stream takes one buffer at once, then waits behind what the sound server queued
    // before it (up to 2 s on the null device) before samples flow.
    const qint64 firstBuffer = stream->writtenUs();
    // Polls in 50 ms steps for up to 4 s until 100 ms past the first buffer have been written (the
    // counts are in microseconds).
    for (int waited = 0; stream->writtenUs() < firstBuffer + 100000 && waited < 4000; waited += 50) pumpFor(50);
    ASSERT_GE(stream->writtenUs(), firstBuffer + 100000) << "samples never started to flow";
    const qint64 written = stream->writtenUs(), played = stream->playedUs();
    pumpFor(500);
    EXPECT_TRUE(stream->isOpen());
    // Over 500 ms of real time, both the written and the played counts advance by about 500 ms,
    // within 150 ms, and played never passes written.
    EXPECT_NEAR(double(stream->writtenUs() - written), 500000.0, 150000.0);
    EXPECT_NEAR(double(stream->playedUs() - played), 500000.0, 150000.0);
    EXPECT_LE(stream->playedUs(), stream->writtenUs());
}

// Needs no sound server: a missing file, a text file and a short file that only starts like a WAV
// all fail inside play() with the step "open" and an error text naming the path, and no end is
// reported afterwards.
TEST_F(QtMediaTest, UnplayableFilesAreDeviceErrorsAtOpen) {
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, not a sound\n");
    text.close();
    QFile broken(dir.filePath(QStringLiteral("broken.wav")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("RIFF\x10\x00\x00\x00WAVEjunk", 16);
    broken.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.wav")), text.fileName(), broken.fileName()}) {
        bool ended = false;
        MediaError error;
        EXPECT_EQ(media.play(path, std::nullopt, [&] { ended = true; }, error), nullptr) << path.toStdString();
        EXPECT_EQ(error.step, QStringLiteral("open")) << path.toStdString();
        EXPECT_TRUE(error.text.contains(path)) << error.text.toStdString();
        pumpFor(100);
        EXPECT_FALSE(ended);
    }
}

// Records 2 s from the default input into a folder that does not exist beforehand, so saving has
// to create it, then reads the file back with libsndfile and expects 16-bit PCM WAV of about 2 s,
// within 0.1 s.
TEST_F(QtMediaTest, RecordsTheDefaultInputToAValidWav) {
    REQUIRE_AUDIO();
    const QString path = dir.filePath(QStringLiteral("sub/RecA.wav"));
    MediaError error;
    ASSERT_TRUE(media.startRecording(path, error)) << error.text.toStdString();
    EXPECT_TRUE(media.isRecording());
    pumpFor(2000);
    ASSERT_TRUE(media.stopRecording(error)) << error.text.toStdString();
    EXPECT_FALSE(media.isRecording());

    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The buffer holds frames times channels samples, because sf_readf_short reads whole frames.
    std::vector<short> samples(size_t(info.frames * info.channels));
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const double seconds = double(info.frames) / info.samplerate;
    EXPECT_NEAR(seconds, 2.0, 0.1);
    // The sine source is not silence.
    EXPECT_NE(*std::max_element(samples.begin(), samples.end()), 0);

    // When soxi is installed, its reading of the duration in seconds (-D) must agree with
    // libsndfile's.
    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
    if (!soxi.isEmpty()) {
        QProcess p;
        p.start(soxi, {QStringLiteral("-D"), path});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_NEAR(p.readAllStandardOutput().trimmed().toDouble(), 2.0, 0.1);
    }
}

// A plain file stands where the folder should be, so starting the recording succeeds but saving
// fails; stopRecording reports the step "save" and the device is no longer recording afterwards.
TEST_F(QtMediaTest, RecordingThatCannotBeSavedIsAnError) {
    REQUIRE_AUDIO();
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MediaError error;
    ASSERT_TRUE(media.startRecording(blocker.fileName() + QStringLiteral("/rec1.wav"), error)) << error.text.toStdString();
    pumpFor(200);
    EXPECT_FALSE(media.stopRecording(error));
    EXPECT_EQ(error.step, QStringLiteral("save"));
    EXPECT_FALSE(media.isRecording());
}

// ffmpeg makes a 1 s, 160x120 blue MPEG-1 clip, and the test is skipped without it. The video
// widget must sit under the given parent at the requested rectangle, the end must be reported
// once, and after the playback is dropped and events run, no video widget may remain under the
// window.
TEST_F(QtMediaTest, VideoIsShownAtItsRectangleUntilItEnds) {
    REQUIRE_AUDIO();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed, so no test video can be made.";
    const QString path = dir.filePath(QStringLiteral("clip.mpg"));
    QProcess make;
    make.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                        QStringLiteral("-i"), QStringLiteral("color=c=blue:s=160x120:d=1:r=25"), QStringLiteral("-c:v"),
                        QStringLiteral("mpeg1video"), QStringLiteral("-f"), QStringLiteral("mpeg"), path});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    QWidget window;
    window.resize(640, 480);
    window.show();
    media.setVideoParent(&window);
    int ended = 0;
    MediaError error;
    auto playback = media.play(path, QRect(240, 180, 160, 120), [&] { ++ended; }, error);
    ASSERT_NE(playback, nullptr) << error.text.toStdString();
    auto* video = dynamic_cast<VideoPlayback*>(playback.get());
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->videoWidget(), nullptr);
    EXPECT_EQ(video->videoWidget()->parentWidget(), &window);
    EXPECT_EQ(video->videoWidget()->geometry(), QRect(240, 180, 160, 120));
    waitFor([&] { return ended > 0; }, 10000);
    EXPECT_EQ(ended, 1);
    playback.reset();
    pumpFor(50);
    EXPECT_TRUE(window.findChildren<QVideoWidget*>().isEmpty());
}

}  // namespace
