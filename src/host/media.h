#pragma once
// The Media seam: what the host needs from a sound and video device. The real one plays
// through Qt Multimedia and records with QAudioSource; the fake one keeps virtual time.
// Everything is called on the interface thread.

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A device error: the device's own text and the step it happened at
// ("new", "open", "play", "PlayFileNotify").
struct MediaError {
    QString text;
    QString step;
};

// One playback. Destroying it stops the sound without any notice.
class MediaPlayback {
public:
    virtual ~MediaPlayback() = default;
    // True while the device is open and able to play (it stays open after stop()).
    virtual bool isOpen() const = 0;
    // Stop playing; the end notice is never delivered after this.
    virtual void stop() = 0;
    // Pause (true) or go on from where it was paused (false), while the battery is held.
    virtual void setHeld(bool held) = 0;
};

class Media {
public:
    virtual ~Media() = default;

    // Open `path` (already resolved to a readable file, or the name as given when it could not
    // be found) and start playing it. `videoRect` is the display rectangle in window pixels for
    // a video, or none for sound only. `onEnded` is called once, from the event loop and never
    // inside play(), when the playback has finished by itself; for sound it fires when the last
    // sample has actually been played.
    // On a device error returns null and fills `error`; nothing plays and `onEnded` is dropped.
    virtual std::unique_ptr<MediaPlayback> play(const QString& path, std::optional<QRect> videoRect,
                                                std::function<void()> onEnded, MediaError& error) = 0;

    // Start recording the default input into `path` (a WAV file written when stopped).
    virtual bool startRecording(const QString& path, MediaError& error) = 0;
    // True while a recording device is open.
    virtual bool isRecording() const = 0;
    // Stop the recording and save it to the path given at startRecording.
    virtual bool stopRecording(MediaError& error) = 0;
    // Pause (true) or go on with (false) the running recording while the battery is held: the
    // recording leaves the held time out.
    virtual void setRecordingHeld(bool held) = 0;
};
