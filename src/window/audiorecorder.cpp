#include "audiorecorder.h"

#include "host/wavfile.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <algorithm>

AudioRecorder::AudioRecorder(const QString& path, const QAudioDevice& device, const QAudioFormat& format)
    : path_(path), format_(format), source_(std::make_unique<QAudioSource>(device, format)) {}

AudioRecorder::~AudioRecorder() {
    if (source_) source_->stop();
}

std::unique_ptr<AudioRecorder> AudioRecorder::start(const QString& path, MediaError& error) {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        error = {QStringLiteral("There is no sound input device."), QStringLiteral("open")};
        return nullptr;
    }
    // The device's own rate and channels, in 16 bits.
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        error = {QStringLiteral("The sound input \"%1\" cannot record 16-bit samples.").arg(device.description()),
                 QStringLiteral("open")};
        return nullptr;
    }
    std::unique_ptr<AudioRecorder> recorder(new AudioRecorder(path, device, format));
    recorder->input_ = recorder->source_->start();
    if (!recorder->input_ || recorder->source_->error() != QAudio::NoError) {
        error = {QStringLiteral("The sound input \"%1\" cannot start recording.").arg(device.description()),
                 QStringLiteral("record")};
        return nullptr;
    }
    recorder->clock_.start();
    AudioRecorder* self = recorder.get();
    connect(recorder->input_, &QIODevice::readyRead, self, &AudioRecorder::drain);
    return recorder;
}

void AudioRecorder::drain() {
    if (input_) data_.append(input_->readAll());
}

void AudioRecorder::setHeld(bool held) {
    if (held == held_.isValid()) return;
    if (held) {
        drain();
        source_->suspend();
        held_.start();
    } else {
        heldNs_ += held_.nsecsElapsed();
        held_.invalidate();
        source_->resume();
    }
}

bool AudioRecorder::stopAndSave(MediaError& error) {
    // The recording ends now: stopping the device can itself take a while on a sound server
    // with a long latency, and that time is not part of the recording.
    if (held_.isValid()) setHeld(false);
    const qint64 elapsedFrames = (clock_.nsecsElapsed() - heldNs_) * format_.sampleRate() / 1000000000;
    drain();
    source_->stop();
    input_ = nullptr;
    const int channels = format_.channelCount();
    // A loaded sound server can hand over a burst of catch-up data; the file never holds more
    // than the time that was actually recorded.
    const qint64 frames = std::min(data_.size() / qint64(sizeof(qint16) * channels), elapsedFrames);
    QString text;
    if (!writeWav16(path_, format_.sampleRate(), channels, reinterpret_cast<const qint16*>(data_.constData()), frames,
                    text)) {
        error = {text, QStringLiteral("save")};
        return false;
    }
    return true;
}
