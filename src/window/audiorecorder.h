#pragma once
// Records the default audio input into memory through a QAudioSource in pull mode (the
// device's rate and channel count, 16-bit samples) and writes it as a WAV file when stopped.
// Pull mode gives exact lengths; push mode was seen to deliver some blocks twice.

#include "host/media.h"

#include <QAudioSource>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <memory>

class AudioRecorder : public QObject {
    Q_OBJECT
public:
    // Opens the default input and starts recording into memory for `path`.
    // Returns null with `error` filled when there is no input or it cannot start.
    static std::unique_ptr<AudioRecorder> start(const QString& path, MediaError& error);
    ~AudioRecorder() override;

    // Stops the device and writes the WAV file whole, or reports why it could not.
    bool stopAndSave(MediaError& error);
    const QString& path() const { return path_; }
    // Suspends the device (true) or resumes it; the held time is not part of the recording.
    void setHeld(bool held);

private:
    AudioRecorder(const QString& path, const QAudioDevice& device, const QAudioFormat& format);
    void drain();

    QString path_;
    QAudioFormat format_;
    std::unique_ptr<QAudioSource> source_;
    QIODevice* input_ = nullptr;
    QByteArray data_;
    QElapsedTimer clock_;  // runs from the start of the recording
    QElapsedTimer held_;   // runs while the recording is held
    qint64 heldNs_ = 0;    // holds that have ended
};
