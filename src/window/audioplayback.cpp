#include "audioplayback.h"

#include <QAudioDevice>
#include <algorithm>

namespace {
// How often the sink is fed and its progress read while the sound plays.
constexpr int kTickMs = 5;
}

AudioPlayback::AudioPlayback(DecodedSound sound, const QAudioDevice& device, std::function<void()> onEnded)
    : sound_(std::move(sound)), durationUs_(sound_.durationUs()), onEnded_(std::move(onEnded)) {
    sink_ = std::make_unique<QAudioSink>(device, sound_.format);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &AudioPlayback::tick);
}

AudioPlayback::~AudioPlayback() {
    done_ = true;
    ticker_.stop();
    sink_->stop();
}

bool AudioPlayback::start(MediaError& error) {
    output_ = sink_->start();
    if (!output_ || sink_->error() != QAudio::NoError) {
        error = {QStringLiteral("The sound device cannot play (error %1).").arg(int(sink_->error())),
                 QStringLiteral("play")};
        return false;
    }
    open_ = true;
    sinceStart_.start();
    // The first data goes in at once; the end, even of an empty sound, only from the timer.
    tick();
    ticker_.start(kTickMs);
    return true;
}

void AudioPlayback::stop() {
    done_ = true;
    stopped_ = true;
    ticker_.stop();
    sink_->stop();
}

// Feeds what the device has room for, then checks whether every sample has been played.
void AudioPlayback::tick() {
    if (done_) return;
    if (written_ < sound_.pcm.size()) {
        const qint64 room = std::min<qint64>(sink_->bytesFree(), sound_.pcm.size() - written_);
        if (room > 0) {
            const qint64 n = output_->write(sound_.pcm.constData() + written_, room);
            if (n > 0) written_ += n;
        }
        return;
    }
    const bool played = sink_->processedUSecs() >= durationUs_;
    const bool stalled = sinceStart_.elapsed() > durationUs_ / 1000 + kStallGraceMs;
    if (played || stalled) {
        if (stalled && !played)
            qWarning("The sound device stalled at %lld of %lld microseconds; the sound is taken as ended.",
                     sink_->processedUSecs(), durationUs_);
        finish();
    }
}

void AudioPlayback::finish() {
    done_ = true;
    ticker_.stop();
    // Always through the event loop, so never inside play(); a stop or the end of this
    // playback before then drops the notice.
    QTimer::singleShot(0, this, [this] {
        if (stopped_ || !onEnded_) return;
        auto done = std::move(onEnded_);
        onEnded_ = nullptr;
        done();
    });
}
