#include "audiostream.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Every stream made in this process. Streams are never deleted (see the header).
std::vector<AudioStream*>& streams() {
    static std::vector<AudioStream*> all;
    return all;
}

// The stream's format: the device's own rate and channels (mono or stereo), in 16-bit
// samples, or float where the device does not take 16 bits; both can be mixed by addition.
QAudioFormat streamFormat(const QAudioDevice& device) {
    const QAudioFormat preferred = device.preferredFormat();
    QAudioFormat format;
    format.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
    format.setChannelCount(preferred.channelCount() == 1 ? 1 : 2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) return {};
    return format;
}

template <typename Sample>
void mixInto(char* to, const char* from, qint64 bytes) {
    auto* dst = reinterpret_cast<Sample*>(to);
    const auto* src = reinterpret_cast<const Sample*>(from);
    const qint64 n = bytes / qint64(sizeof(Sample));
    for (qint64 i = 0; i < n; ++i) {
        if constexpr (std::is_integral_v<Sample>)
            dst[i] = Sample(std::clamp<int>(int(dst[i]) + int(src[i]), -32768, 32767));
        else
            dst[i] = std::clamp(dst[i] + src[i], -1.0f, 1.0f);
    }
}

}  // namespace

AudioStream* AudioStream::forDevice(const QAudioDevice& device, QString& error) {
    auto& all = streams();
    auto found = std::find_if(all.begin(), all.end(), [&](AudioStream* s) { return s->device_.id() == device.id(); });
    AudioStream* stream = found != all.end() ? *found : nullptr;
    if (!stream) {
        const QAudioFormat format = streamFormat(device);
        if (!format.isValid()) {
            error = QStringLiteral("The sound device \"%1\" takes neither 16-bit nor float samples.")
                        .arg(device.description());
            return nullptr;
        }
        if (all.empty()) qAddPostRoutine(&AudioStream::stopAll);
        stream = new AudioStream(device, format);
        all.push_back(stream);
    }
    if (!stream->isOpen() && !stream->open(error)) return nullptr;
    return stream;
}

AudioStream::AudioStream(const QAudioDevice& device, const QAudioFormat& format)
    : device_(device), format_(format) {
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &AudioStream::tick);
    clock_.start();
}

bool AudioStream::isOpen() const { return sink_ && output_ && sink_->state() != QAudio::StoppedState; }

bool AudioStream::open(QString& error) {
    if (!sink_) {
        sink_ = new QAudioSink(device_, format_);
        sink_->setBufferSize(format_.bytesForDuration(kBufferMs * 1000));
    }
    output_ = sink_->start();
    if (!output_ || sink_->error() != QAudio::NoError) {
        output_ = nullptr;
        error = QStringLiteral("The sound device \"%1\" cannot play (error %2).")
                    .arg(device_.description())
                    .arg(int(sink_->error()));
        return false;
    }
    // A new stream counts from zero: sounds still waiting on the old one will never be heard,
    // so they end at the next tick.
    written_ = 0;
    for (Sound& s : sounds_) s.deadlineMs = 0;
    feed();
    ticker_.start(kFeedMs);
    return true;
}

quint64 AudioStream::play(QByteArray pcm, std::function<void()> onPlayed, QString& error) {
    if (!isOpen() && !open(error)) return 0;
    const qint64 lengthUs = usForBytes(pcm.size());
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    Sound sound{++lastTicket_, std::move(pcm), 0, -1, nowUs + lengthUs,
                (nowUs + lengthUs) / 1000 + kBufferMs + kStallGraceMs, std::move(onPlayed)};
    if (sound.pcm.isEmpty()) sound.endUs = writtenUs();
    sounds_.push_back(std::move(sound));
    // Whatever room the device has goes to the new sound at once; its end is only looked for
    // from the timer.
    feed();
    return lastTicket_;
}

void AudioStream::cancel(quint64 ticket) {
    std::erase_if(sounds_, [ticket](const Sound& s) { return s.ticket == ticket; });
}

qint64 AudioStream::usForBytes(qint64 bytes) const {
    const qint64 frames = bytes / std::max(1, format_.bytesPerFrame());
    return frames * 1000000 / format_.sampleRate();
}

qint64 AudioStream::writtenUs() const { return usForBytes(written_); }

qint64 AudioStream::playedUs() const { return sink_ ? sink_->processedUSecs() : 0; }

void AudioStream::tick() {
    feed();
    std::vector<std::function<void()>> ended = takeEnded();
    scheduleNextTick();
    // Last, since a notice may start or stop sounds.
    for (auto& notify : ended)
        if (notify) notify();
}

// Fills the room the sound server has announced: the sounds' next samples mixed together,
// silence elsewhere. (Writing ahead of the announced room on the strength of processedUSecs
// was tried: that count is an estimate that runs ahead and is then held still, and feeding on
// it made ends come early.)
void AudioStream::feed() {
    if (!isOpen()) return;
    const int frameBytes = format_.bytesPerFrame();
    const qint64 room = sink_->bytesFree() / frameBytes * frameBytes;
    if (room <= 0) return;
    // The sink reports idle only once it has run dry after playing.
    if (written_ > 0 && sink_->state() == QAudio::IdleState) ++underruns_;
    chunk_.resize(room);
    std::memset(chunk_.data(), 0, size_t(room));
    for (const Sound& s : sounds_) {
        const qint64 n = std::min(room, s.pcm.size() - s.handedOver);
        if (n <= 0) continue;
        if (format_.sampleFormat() == QAudioFormat::Int16)
            mixInto<qint16>(chunk_.data(), s.pcm.constData() + s.handedOver, n);
        else
            mixInto<float>(chunk_.data(), s.pcm.constData() + s.handedOver, n);
    }
    const qint64 taken = output_->write(chunk_.constData(), room);
    if (taken <= 0) return;
    for (Sound& s : sounds_) {
        const qint64 n = std::min(taken, s.pcm.size() - s.handedOver);
        if (n <= 0) continue;
        s.handedOver += n;
        if (s.handedOver == s.pcm.size()) s.endUs = usForBytes(written_ + n);
    }
    written_ += taken;
}

std::vector<std::function<void()>> AudioStream::takeEnded() {
    std::vector<std::function<void()>> ended;
    const qint64 played = playedUs();
    const qint64 nowUs = clock_.nsecsElapsed() / 1000, now = nowUs / 1000;
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        // processedUSecs is Qt's estimate and can run a little ahead of the device; a sound is
        // never taken as heard sooner than its own length after it started.
        const bool heard = it->endUs >= 0 && played >= it->endUs && nowUs >= it->earliestUs;
        if (!heard && now <= it->deadlineMs) {
            ++it;
            continue;
        }
        if (!heard)
            qWarning("The sound device stalled at %lld microseconds, before a sound's end at %lld; the sound is "
                     "taken as ended.",
                     played, it->endUs);
        ended.push_back(std::move(it->onPlayed));
        it = sounds_.erase(it);
    }
    return ended;
}

// The next tick comes when the stream needs feeding or, sooner, when the nearest end of a
// sound is due, so the end is seen within a millisecond of being heard.
void AudioStream::scheduleNextTick() {
    if (!isOpen() && sounds_.empty()) return;
    int next = kFeedMs;
    const qint64 played = playedUs();
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    for (const Sound& s : sounds_) {
        if (s.endUs < 0) continue;
        const int dueMs = int(std::ceil(double(std::max(s.endUs - played, s.earliestUs - nowUs)) / 1000.0));
        next = std::min(next, std::max(1, dueMs));
    }
    ticker_.start(next);
}

void AudioStream::stopAll() {
    for (AudioStream* s : streams()) {
        s->ticker_.stop();
        s->sounds_.clear();
        if (s->sink_) s->sink_->stop();
        s->output_ = nullptr;
    }
}
