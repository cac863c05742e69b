#pragma once
// One sound played on a device's long-lived AudioStream: the handle the host keeps while the
// sound plays. Its end is reported by the stream once the last sample has been heard;
// stopping or destroying the handle drops the samples the device has not yet taken, and the
// notice with them.

#include "audiostream.h"
#include "host/media.h"

#include <QByteArray>
#include <functional>
#include <memory>

class AudioPlayback : public MediaPlayback {
public:
    // Starts `pcm` (in the stream's format) on `stream`; null with `error` filled when the
    // device cannot play.
    static std::unique_ptr<AudioPlayback> start(AudioStream& stream, QByteArray pcm, std::function<void()> onEnded,
                                                MediaError& error);
    ~AudioPlayback() override;

    bool isOpen() const override { return stream_.isOpen(); }
    void stop() override;
    void setHeld(bool held) override { stream_.setHeld(ticket_, held); }

private:
    AudioPlayback(AudioStream& stream, quint64 ticket) : stream_(stream), ticket_(ticket) {}

    AudioStream& stream_;
    quint64 ticket_;
};
