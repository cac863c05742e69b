#pragma once
// One video (or a sound in a format libsndfile cannot read) played by QMediaPlayer. A video
// is shown in a QVideoWidget placed at a pixel rectangle of the parent widget; the widget
// goes away with the playback. The end comes from the player's end of media, which is late
// by up to two seconds through PulseAudio but harmless at the end of a video.

#include "host/media.h"

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QVideoWidget>
#include <functional>
#include <memory>
#include <optional>

class QAudioOutput;

class VideoPlayback : public QObject, public MediaPlayback {
    Q_OBJECT
public:
    // `parent` and `rect` place the picture; without them only the sound is played.
    VideoPlayback(const QString& path, QWidget* parent, std::optional<QRect> rect, std::function<void()> onEnded);
    ~VideoPlayback() override;

    void start();
    bool isOpen() const override { return open_; }
    void stop() override;
    void setHeld(bool held) override;
    // The player's last error text, empty when none.
    QString errorText() const;
    QVideoWidget* videoWidget() const { return video_; }

private:
    void finish();

    std::unique_ptr<QMediaPlayer> player_;
    QAudioOutput* audio_ = nullptr;
    QPointer<QVideoWidget> video_;
    std::function<void()> onEnded_;
    bool open_ = true;
    bool done_ = false;     // the end was seen or the playback was stopped
    bool stopped_ = false;  // stop() was called: no end notice any more
};
