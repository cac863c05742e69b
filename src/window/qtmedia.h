#pragma once
// QtMedia is the real sound and video device of the test window. Sound files that
// libsndfile reads are decoded and played on the output device's long-lived AudioStream,
// with the end reported when the last sample has been played; videos and other media go to
// QMediaPlayer, shown at the given rectangle of the video parent. Recording takes the default
// input into a 16-bit WAV. Errors come back as MediaError with a plain text and the step:
// "open", "play", "record", "save".

#include "host/media.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AudioRecorder;

class QtMedia : public Media {
public:
    explicit QtMedia(QWidget* videoParent);
    ~QtMedia() override;

    // The widget videos are placed in (the test window); none plays videos without a picture.
    void setVideoParent(QWidget* parent) { videoParent_ = parent; }

    std::unique_ptr<MediaPlayback> play(const QString& path, std::optional<QRect> videoRect,
                                        std::function<void()> onEnded, MediaError& error) override;
    bool startRecording(const QString& path, MediaError& error) override;
    bool isRecording() const override;
    bool stopRecording(MediaError& error) override;
    void setRecordingHeld(bool held) override;

private:
    QPointer<QWidget> videoParent_;
    std::unique_ptr<AudioRecorder> recorder_;
};
