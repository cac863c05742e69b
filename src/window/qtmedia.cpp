/*
 * Plays a file either as sound on the default output device or as video, and records from the
 * default input one recording at a time. play checks that the file exists and can be read, then
 * tries it as a sound file decoded into the output stream's format. What is not sound goes by its
 * MIME type to video playback, except a WAV file, which is reported with the reason it was not
 * read as sound. The recorder is owned here from startRecording to stopRecording, and its presence
 * is what isRecording reports.
 */
#include "qtmedia.h"

#include "audiodecode.h"
#include "audioplayback.h"
#include "audiostream.h"
#include "audiorecorder.h"
#include "videoplayback.h"

#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMimeDatabase>

namespace {

// Only the top-level type of the MIME name counts: any video/ or audio/ type goes to the video
// player.
bool isMediaMime(const QMimeType& type) {
    return type.name().startsWith(QLatin1String("video/")) || type.name().startsWith(QLatin1String("audio/"));
}

// A WAV file is always libsndfile's to read; one it cannot read is broken, not a video.
bool isWave(const QString& path, const QMimeType& type) {
    return type.inherits(QStringLiteral("audio/x-wav")) ||
           QFileInfo(path).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QtMedia::QtMedia(QWidget* videoParent) : videoParent_(videoParent) {
    // The output stream is opened now, so the device has settled at its low latency by the
    // time the first sound plays; a device that cannot open yet is tried again then.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QString ignored;
    if (!device.isNull()) AudioStream::forDevice(device, ignored);
}

QtMedia::~QtMedia() = default;

std::unique_ptr<MediaPlayback> QtMedia::play(const QString& path, std::optional<QRect> videoRect,
                                             std::function<void()> onEnded, MediaError& error) {
    const QFileInfo info(path);
    // A directory or a missing path fails here, before any reading.
    if (!info.isFile()) {
        error = {QStringLiteral("The file \"%1\" does not exist.").arg(path), QStringLiteral("open")};
        return nullptr;
    }
    // The probe only tests that the file opens for reading; it closes at the end of this
    // statement.
    if (QFile probe(path); !probe.open(QIODevice::ReadOnly)) {
        error = {QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, probe.errorString()),
                 QStringLiteral("open")};
        return nullptr;
    }
    QString notSound;
    if (isSoundFile(path, &notSound)) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            error = {QStringLiteral("There is no sound output device."), QStringLiteral("open")};
            return nullptr;
        }
        QString text;
        AudioStream* stream = AudioStream::forDevice(device, text);
        if (!stream) {
            error = {text, QStringLiteral("play")};
            return nullptr;
        }
        // Decoded to the format of the stream it will play on.
        std::optional<DecodedSound> sound = decodeSound(path, stream->format(), text);
        if (!sound) {
            error = {text, QStringLiteral("open")};
            return nullptr;
        }
        return AudioPlayback::start(*stream, std::move(sound->pcm), std::move(onEnded), error);
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // notSound holds why isSoundFile turned the file down, which is the useful text for a WAV.
    if (isWave(path, type)) {
        error = {notSound, QStringLiteral("open")};
        return nullptr;
    }
    if (!isMediaMime(type)) {
        error = {QStringLiteral("The file \"%1\" is of an unknown format (%2).").arg(path, type.comment()),
                 QStringLiteral("open")};
        return nullptr;
    }
    // videoParent_ is a QPointer, so a parent widget that has been destroyed is passed as null.
    auto playback = std::make_unique<VideoPlayback>(path, videoParent_.data(), videoRect, std::move(onEnded));
    playback->start();
    return playback;
}

bool QtMedia::startRecording(const QString& path, MediaError& error) {
    // A recording still running is dropped unsaved, as a new recording replaces it.
    recorder_.reset();
    recorder_ = AudioRecorder::start(path, error);
    return recorder_ != nullptr;
}

bool QtMedia::isRecording() const { return recorder_ != nullptr; }

void QtMedia::setRecordingHeld(bool held) {
    if (recorder_) recorder_->setHeld(held);
}

bool QtMedia::stopRecording(MediaError& error) {
    if (!recorder_) {
        error = {QStringLiteral("No recording is running."), QStringLiteral("save")};
        return false;
    }
    // Moved out first: the recording counts as stopped whether or not the save succeeds.
    std::unique_ptr<AudioRecorder> recorder = std::move(recorder_);
    return recorder->stopAndSave(error);
}
