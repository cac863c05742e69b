#pragma once
// One sound played through a QAudioSink from decoded PCM. The end is reported from the
// device's own count of microseconds played (processedUSecs), not from a media player's
// end-of-media signal or the sink going idle, both of which fire when the data has been
// handed over rather than heard. The sink is fed in push mode from a short timer: Qt 6.4's
// pull mode was seen to stop asking for data part-way through a sound.

#include "audiodecode.h"
#include "host/media.h"

#include <QAudioSink>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class AudioPlayback : public QObject, public MediaPlayback {
    Q_OBJECT
public:
    // A device that makes no progress for this long past the sound's end is given up on, and
    // the end is reported anyway, so a battery never waits for ever on a stuck device.
    static constexpr int kStallGraceMs = 5000;

    AudioPlayback(DecodedSound sound, const QAudioDevice& device, std::function<void()> onEnded);
    ~AudioPlayback() override;

    // Starts the sink; false with `error` filled when the device refuses.
    bool start(MediaError& error);
    bool isOpen() const override { return open_; }
    void stop() override;

    // How long the sound lasts as decoded, in microseconds.
    qint64 durationUs() const { return durationUs_; }

private:
    void tick();
    void finish();

    DecodedSound sound_;
    qint64 durationUs_;
    qint64 written_ = 0;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* output_ = nullptr;
    QTimer ticker_;
    QElapsedTimer sinceStart_;
    std::function<void()> onEnded_;
    bool open_ = false;
    bool done_ = false;     // the end was seen or the playback was stopped
    bool stopped_ = false;  // stop() was called: no end notice any more
};
