#pragma once
// FakeMedia is the media device of headless runs and host tests: nothing is heard, but every
// playback lasts as long as the real one would, in the run's own (usually virtual) time, so
// steps that chain on the end of a sound behave exactly as on the real window.
//
// - A WAV file (or anything else libsndfile reads) lasts its real duration, taken from its
//   header and rounded up to the next millisecond so the end never comes early.
// - A file that libsndfile cannot read but that exists and is not empty (the battery's MPEG-1
//   videos) lasts kOtherMediaMs. A ".wav" file it cannot read is a device error.
// - A missing, empty or unreadable file is a device error at "open".
// - A recording writes a silent 16-bit mono WAV of the recorded length when stopped.

#include "engine/scheduler.h"
#include "media.h"
#include "wavfile.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FakeMedia : public Media {
public:
    // How long a video or any file that is not a readable sound plays.
    static constexpr int kOtherMediaMs = 10000;
    // The sample rate of the silent recordings.
    static constexpr int kRecordingRate = 22050;

    explicit FakeMedia(Scheduler& scheduler);
    ~FakeMedia() override;

    std::unique_ptr<MediaPlayback> play(const QString& path, std::optional<QRect> videoRect,
                                        std::function<void()> onEnded, MediaError& error) override;
    bool startRecording(const QString& path, MediaError& error) override;
    bool isRecording() const override { return recording_.has_value(); }
    bool stopRecording(MediaError& error) override;
    // A recording's length is measured on the scheduler's clock, which leaves holds out.
    void setRecordingHeld(bool) override {}

    // How long `path` would play, in milliseconds; none with `error` filled when it cannot.
    static std::optional<int> playingTimeMs(const QString& path, MediaError& error);
    // Every path play() was asked for, in order (failed ones included).
    const QStringList& playedPaths() const { return played_; }

private:
    struct Recording {
        QString path;
        qint64 startUs;
    };
    Scheduler& scheduler_;
    QStringList played_;
    std::optional<Recording> recording_;
};
