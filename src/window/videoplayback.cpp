/*
 * Plays one file through a QMediaPlayer it owns. Sound plays only when a default audio output
 * exists, and a picture is shown only when a parent and rectangle are given. End of media, invalid
 * media and errors all go through finish(), which reports the end at most once and only from the
 * event loop. stop() and the destructor disconnect the player so no later notice reaches this
 * object.
 */
#include "videoplayback.h"

#include <QTimer>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoWidget>
#include <QWidget>

VideoPlayback::VideoPlayback(const QString& path, QWidget* parent, std::optional<QRect> rect,
                             std::function<void()> onEnded)
    : player_(std::make_unique<QMediaPlayer>()), onEnded_(std::move(onEnded)) {
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        audio_ = new QAudioOutput(player_.get());
        player_->setAudioOutput(audio_);
    }
    if (parent && rect) {
        video_ = new QVideoWidget(parent);
        // The picture is stretched to fill the rectangle, whatever the video's proportions.
        video_->setAspectRatioMode(Qt::IgnoreAspectRatio);
        video_->setGeometry(*rect);
        video_->show();
        video_->raise();
        player_->setVideoOutput(video_.data());
    }
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) finish();
    });
    // A player that fails part-way ends the playback, so the step waiting for it goes on.
    connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error == QMediaPlayer::NoError) return;
        qWarning("Video playback failed: %s", qUtf8Printable(text));
        finish();
    });
    player_->setSource(QUrl::fromLocalFile(path));
}

VideoPlayback::~VideoPlayback() {
    done_ = true;
    player_->disconnect(this);
    player_->stop();
    // The widget belongs to the parent. The QPointer is null if the parent has already deleted it,
    // and deleting null does nothing.
    delete video_.data();
}

void VideoPlayback::start() { player_->play(); }

void VideoPlayback::stop() {
    done_ = true;
    stopped_ = true;
    player_->disconnect(this);
    player_->stop();
}

void VideoPlayback::setHeld(bool held) {
    // After the end or a stop, releasing a hold does not start the player again.
    if (done_) return;
    if (held)
        player_->pause();
    else
        player_->play();
}

QString VideoPlayback::errorText() const { return player_->errorString(); }

void VideoPlayback::finish() {
    if (done_) return;
    done_ = true;
    // Always through the event loop, so never inside play(); a stop or the end of this
    // playback before then drops the notice.
    QTimer::singleShot(0, this, [this] {
        if (stopped_ || !onEnded_) return;
        // The callback is taken out and cleared before it is called, so it runs once even if it
        // leads back here.
        auto done = std::move(onEnded_);
        onEnded_ = nullptr;
        done();
    });
}
