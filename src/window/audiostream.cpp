#include "audiostream.h"

#include "interfacepriority.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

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

// Just above the interface thread's real-time priority: the feeder's work is a few
// microseconds a round, and the device must not wait for the interface thread's.
constexpr int kFeederPriority = 11;

// The sound feeder: a thread with an event loop, started on first use and kept for the
// program's life, and an object living there to run calls on it.
struct Feeder {
    QThread* thread = nullptr;
    QObject* anchor = nullptr;
    QString note;
};

Feeder& feeder() {
    static Feeder f = [] {
        Feeder made;
        made.thread = new QThread;
        made.thread->setObjectName(QStringLiteral("SoundFeeder"));
        made.thread->start();
        made.anchor = new QObject;
        made.anchor->moveToThread(made.thread);
        QString note;
        QMetaObject::invokeMethod(
            made.anchor,
            [&note] {
#ifdef Q_OS_LINUX
                sched_param p{};
                p.sched_priority = kFeederPriority;
                // Reset on fork: what the sound system starts from here stays normal.
                if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0)
                    note = QStringLiteral("Sound feeder: real-time scheduling (FIFO %1)").arg(kFeederPriority);
                else
                    note = QStringLiteral("Sound feeder: real-time scheduling refused (%1); sounds may break up or "
                                          "end late while other work keeps the processor busy")
                               .arg(QString::fromLocal8Bit(strerror(errno)));
#else
                note = QStringLiteral("Sound feeder: real-time scheduling is not available on this system");
#endif
            },
            Qt::BlockingQueuedConnection);
        made.note = note;
        return made;
    }();
    return f;
}

// The sound system's client library moves what the feeder writes to the sound server on a
// thread of its own ("threaded-ml", PulseAudio's); it is put beside the feeder once it exists.
void raiseSoundConnection() {
    static bool raised = false;
    if (raised) return;
    Feeder& f = feeder();
    if (InterfacePriority::raiseThreadsNamed("threaded-ml", kFeederPriority) > 0) {
        raised = true;
        if (f.note.contains(QStringLiteral("(FIFO"))) f.note += QStringLiteral(", with the sound server connection");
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
        // Made on the feeder, so that it, its timer and its sink live there.
        QMetaObject::invokeMethod(
            feeder().anchor, [&] { stream = new AudioStream(device, format); }, Qt::BlockingQueuedConnection);
        all.push_back(stream);
    }
    if (!stream->isOpen()) {
        bool opened = false;
        stream->onFeeder([&] { opened = stream->open(error); });
        if (!opened) return nullptr;
        raiseSoundConnection();
    }
    return stream;
}

QString AudioStream::feederNote() { return feeder().note; }

AudioStream::AudioStream(const QAudioDevice& device, const QAudioFormat& format)
    : device_(device), format_(format) {
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &AudioStream::tick);
    clock_.start();
}

void AudioStream::onFeeder(const std::function<void()>& fn) {
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

bool AudioStream::isOpen() const { return open_.load(); }

bool AudioStream::open(QString& error) {
    if (!sink_) {
        sink_ = new QAudioSink(device_, format_);
        sink_->setBufferSize(format_.bytesForDuration(kBufferMs * 1000));
    }
    output_ = sink_->start();
    if (!output_ || sink_->error() != QAudio::NoError) {
        output_ = nullptr;
        open_ = false;
        error = QStringLiteral("The sound device \"%1\" cannot play (error %2).")
                    .arg(device_.description())
                    .arg(int(sink_->error()));
        return false;
    }
    open_ = true;
    std::lock_guard lock(mutex_);
    // A new stream counts from zero: sounds still waiting on the old one will never be heard,
    // so they end at the next tick.
    written_ = 0;
    playedUs_ = 0;
    for (Sound& s : sounds_) s.deadlineMs = 0;
    feed();
    ticker_.start(kFeedMs);
    return true;
}

quint64 AudioStream::play(QByteArray pcm, std::function<void()> onPlayed, QString& error) {
    if (!isOpen()) {
        bool opened = false;
        onFeeder([&] { opened = open(error); });
        if (!opened) return 0;
    }
    const qint64 lengthUs = usForBytes(pcm.size());
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    const quint64 ticket = ++lastTicket_;
    notices_[ticket] = std::move(onPlayed);
    {
        std::lock_guard lock(mutex_);
        Sound sound{ticket, std::move(pcm), 0, -1, nowUs + lengthUs, (nowUs + lengthUs) / 1000 + kBufferMs + kStallGraceMs};
        if (sound.pcm.isEmpty()) sound.endUs = writtenUs();
        sounds_.push_back(std::move(sound));
    }
    // Whatever room the device has goes to the new sound at once; its end is looked for from
    // the timer.
    QMetaObject::invokeMethod(this, [this] {
        std::lock_guard lock(mutex_);
        feed();
        scheduleNextTick();
    }, Qt::QueuedConnection);
    return ticket;
}

void AudioStream::cancel(quint64 ticket) {
    notices_.erase(ticket);
    std::lock_guard lock(mutex_);
    std::erase_if(sounds_, [ticket](const Sound& s) { return s.ticket == ticket; });
}

void AudioStream::setHeld(quint64 ticket, bool held) {
    std::lock_guard lock(mutex_);
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    for (Sound& s : sounds_) {
        if (s.ticket != ticket || s.held == held) continue;
        s.held = held;
        if (!held) {
            // What was left to play is heard from now on.
            const qint64 leftUs = usForBytes(s.pcm.size() - s.handedOver);
            s.earliestUs = std::max(s.earliestUs, nowUs + leftUs);
            s.deadlineMs = s.earliestUs / 1000 + kBufferMs + kStallGraceMs;
        }
    }
}

qint64 AudioStream::usForBytes(qint64 bytes) const {
    const qint64 frames = bytes / std::max(1, format_.bytesPerFrame());
    return frames * 1000000 / format_.sampleRate();
}

qint64 AudioStream::writtenUs() const { return usForBytes(written_.load()); }

void AudioStream::tick() {
    std::vector<quint64> ended;
    {
        std::lock_guard lock(mutex_);
        feed();
        ended = takeEnded();
        scheduleNextTick();
    }
    // A notice may start or stop sounds: it runs on the interface thread, as the steps do.
    for (quint64 ticket : ended)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, ticket] { deliverEnd(ticket); },
                                  Qt::QueuedConnection);
}

void AudioStream::deliverEnd(quint64 ticket) {
    const auto it = notices_.find(ticket);
    if (it == notices_.end()) return;  // cancelled after the feeder saw its end
    std::function<void()> notify = std::move(it->second);
    notices_.erase(it);
    if (notify) notify();
}

// Fills the room the sound server has announced: the sounds' next samples mixed together,
// silence elsewhere. (Writing ahead of the announced room on the strength of processedUSecs
// was tried: that count is an estimate that runs ahead and is then held still, and feeding on
// it made ends come early.)
void AudioStream::feed() {
    open_ = sink_ && output_ && sink_->state() != QAudio::StoppedState;
    if (!open_) return;
    playedUs_ = sink_->processedUSecs();
    const int frameBytes = format_.bytesPerFrame();
    const qint64 room = sink_->bytesFree() / frameBytes * frameBytes;
    if (room <= 0) return;
    // The sink reports idle only once it has run dry after playing.
    if (written_ > 0 && sink_->state() == QAudio::IdleState) ++underruns_;
    chunk_.resize(room);
    std::memset(chunk_.data(), 0, size_t(room));
    for (const Sound& s : sounds_) {
        const qint64 n = std::min(room, s.pcm.size() - s.handedOver);
        if (n <= 0 || s.held) continue;
        if (format_.sampleFormat() == QAudioFormat::Int16)
            mixInto<qint16>(chunk_.data(), s.pcm.constData() + s.handedOver, n);
        else
            mixInto<float>(chunk_.data(), s.pcm.constData() + s.handedOver, n);
    }
    const qint64 taken = output_->write(chunk_.constData(), room);
    if (taken <= 0) return;
    for (Sound& s : sounds_) {
        const qint64 n = std::min(taken, s.pcm.size() - s.handedOver);
        if (n <= 0 || s.held) continue;
        s.handedOver += n;
        if (s.handedOver == s.pcm.size()) s.endUs = usForBytes(written_ + n);
    }
    written_ += taken;
}

std::vector<quint64> AudioStream::takeEnded() {
    std::vector<quint64> ended;
    const qint64 played = sink_ ? sink_->processedUSecs() : 0;
    playedUs_ = played;
    const qint64 nowUs = clock_.nsecsElapsed() / 1000, now = nowUs / 1000;
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        if (it->held) {
            ++it;
            continue;
        }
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
        ended.push_back(it->ticket);
        it = sounds_.erase(it);
    }
    return ended;
}

// The next tick comes when the stream needs feeding or, sooner, when the nearest end of a
// sound is due, so the end is seen within a millisecond of being heard.
void AudioStream::scheduleNextTick() {
    if (!open_ && sounds_.empty()) return;
    int next = kFeedMs;
    const qint64 played = playedUs_;
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    for (const Sound& s : sounds_) {
        if (s.endUs < 0 || s.held) continue;
        const int dueMs = int(std::ceil(double(std::max(s.endUs - played, s.earliestUs - nowUs)) / 1000.0));
        next = std::min(next, std::max(1, dueMs));
    }
    ticker_.start(next);
}

void AudioStream::stopAll() {
    for (AudioStream* s : streams()) {
        s->onFeeder([s] {
            s->ticker_.stop();
            std::lock_guard lock(s->mutex_);
            s->sounds_.clear();
            if (s->sink_) s->sink_->stop();
            s->output_ = nullptr;
            s->open_ = false;
        });
        s->notices_.clear();
    }
    Feeder& f = feeder();
    f.thread->quit();
    f.thread->wait();
}
