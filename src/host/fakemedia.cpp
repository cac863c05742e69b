/*
 * Simulates media playback and recording on the scheduler's clock. play() records the path, asks
 * playingTimeMs for the duration and returns a FakePlayback. The FakePlayback's one-shot timer
 * calls onEnded once that time has passed, and stopping or destroying the playback kills the timer
 * so the end is never reported. A recording keeps only its path and start time until stopRecording
 * writes silence of the elapsed length.
 */
#include "fakemedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <sndfile.h>
#include <vector>

namespace {

// One playback in scheduler time: a one-shot timer that reports the end.
class FakePlayback : public MediaPlayback {
public:
    FakePlayback(Scheduler& scheduler, int durationMs, std::function<void()> onEnded) : scheduler_(scheduler) {
        // timer_ is cleared before onEnded runs. A stop() or destruction from inside onEnded then
        // kills id 0, which the scheduler ignores as unknown, instead of the fired timer's id.
        timer_ = scheduler_.start(durationMs, [this, onEnded = std::move(onEnded)] {
            timer_ = 0;
            if (onEnded) onEnded();
        }, false);
    }
    ~FakePlayback() override { scheduler_.kill(timer_); }
    bool isOpen() const override { return true; }
    void stop() override {
        scheduler_.kill(timer_);
        timer_ = 0;
    }
    // The end comes from a scheduler timer, which stands still with the battery.
    void setHeld(bool) override {}

private:
    Scheduler& scheduler_;
    TimerId timer_ = 0;
};

bool hasWavSuffix(const QString& path) { return QFileInfo(path).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0; }

}  // namespace

FakeMedia::FakeMedia(Scheduler& scheduler) : scheduler_(scheduler) {}

FakeMedia::~FakeMedia() = default;

std::optional<int> FakeMedia::playingTimeMs(const QString& path, MediaError& error) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        error = {QStringLiteral("The file \"%1\" does not exist.").arg(path), QStringLiteral("open")};
        return std::nullopt;
    }
    if (info.size() == 0) {
        error = {QStringLiteral("The file \"%1\" is empty.").arg(path), QStringLiteral("open")};
        return std::nullopt;
    }
    QFile probe(path);
    // The file is opened once here so that an unreadable file reports the system's reason before
    // libsndfile is tried.
    if (!probe.open(QIODevice::ReadOnly)) {
        error = {QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, probe.errorString()),
                 QStringLiteral("open")};
        return std::nullopt;
    }
    probe.close();
    SF_INFO sfInfo{};
    SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_READ, &sfInfo);
    if (!sound) {
        // sf_strerror(nullptr) reports why the last sf_open failed. Only a .wav suffix, in any
        // letter case, turns that failure into an error; other files get kOtherMediaMs.
        if (hasWavSuffix(path)) {
            error = {QStringLiteral("The file \"%1\" is not a valid sound file: %2.")
                         .arg(path, QString::fromUtf8(sf_strerror(nullptr))),
                     QStringLiteral("open")};
            return std::nullopt;
        }
        return kOtherMediaMs;
    }
    sf_close(sound);
    if (sfInfo.samplerate <= 0) {
        error = {QStringLiteral("The file \"%1\" has no sample rate.").arg(path), QStringLiteral("open")};
        return std::nullopt;
    }
    // Rounded up: the end is reported only once the last sample has been played.
    const qint64 ms = (qint64(sfInfo.frames) * 1000 + sfInfo.samplerate - 1) / sfInfo.samplerate;
    // Example: 22051 frames at 22050 Hz give (22051000 + 22049) / 22050 = 1001 ms. A result past
    // the int range is clamped to its maximum.
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

std::unique_ptr<MediaPlayback> FakeMedia::play(const QString& path, std::optional<QRect>,
                                               std::function<void()> onEnded, MediaError& error) {
    played_.append(path);
    const std::optional<int> duration = playingTimeMs(path, error);
    // On failure no playback is made, and error keeps what playingTimeMs filled in.
    if (!duration) return nullptr;
    return std::make_unique<FakePlayback>(scheduler_, *duration, std::move(onEnded));
}

bool FakeMedia::startRecording(const QString& path, MediaError& error) {
    if (path.isEmpty()) {
        error = {QStringLiteral("No file name was given for the recording."), QStringLiteral("open")};
        return false;
    }
    // A new recording replaces one still running, which is dropped unsaved.
    recording_ = Recording{path, scheduler_.now()};
    return true;
}

bool FakeMedia::stopRecording(MediaError& error) {
    if (!recording_) {
        error = {QStringLiteral("No recording is running."), QStringLiteral("save")};
        return false;
    }
    // The recording is taken and cleared before writing, so even a failed write leaves none
    // running.
    const Recording recording = *recording_;
    recording_.reset();
    // Example: 2.5 s of scheduler time gives 2500000 × 22050 / 1000000 = 55125 frames; any
    // fraction is truncated.
    const qint64 frames = (scheduler_.now() - recording.startUs) * kRecordingRate / 1000000;
    const std::vector<qint16> silence(size_t(frames), 0);
    QString text;
    if (!writeWav16(recording.path, kRecordingRate, 1, silence.data(), frames, text)) {
        error = {text, QStringLiteral("save")};
        return false;
    }
    return true;
}
