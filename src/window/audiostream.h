#pragma once
// AudioStream is the one output stream kept open on a sound device for the program's whole
// life. It is opened once with a small buffer and fed all the time from a short timer: with
// the samples of the sounds being played, mixed, and with silence between them, so the device
// never runs dry and its latency stays at the size of that buffer. A sound has been heard
// when the device's count of microseconds played (processedUSecs, which already allows for
// the device's own latency) passes the stream position of the sound's last sample.
//
// Why one stream and never closed: every newly opened stream waits behind whatever the sound
// server has already queued for the device (up to two seconds when nothing asked it for low
// latency), and in Qt 6.4 a QAudioSink with a small buffer that is destroyed can still be
// called back from the sound server's thread, which crashes. So streams are made once per
// device, stopped when the application goes away, and their QAudioSink is never deleted.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

class AudioStream : public QObject {
    Q_OBJECT
public:
    // What the stream asks the sound server to hold ahead of the device: the delay before a
    // sound starts, and the margin a late feeding timer has before the device runs dry.
    static constexpr int kBufferMs = 20;
    // How often the stream is fed when no sound's end is due sooner.
    static constexpr int kFeedMs = 5;
    // A sound whose end the device has not reached this long after it should have is taken as
    // ended, so a battery never waits for ever on a stuck device.
    static constexpr int kStallGraceMs = 5000;

    // The stream of `device`, opened on first use. Null with `error` filled when the device
    // cannot be opened; a later call tries again.
    static AudioStream* forDevice(const QAudioDevice& device, QString& error);

    // The format sounds must be in to be played on this stream.
    const QAudioFormat& format() const { return format_; }
    // True while the device takes samples.
    bool isOpen() const;

    // Starts playing `pcm` (in format()) at once, mixed with whatever else plays. `onPlayed`
    // is called from the event loop, never inside play(), once the last sample has been heard.
    // Returns the sound's ticket, or 0 with `error` filled when the device cannot play.
    quint64 play(QByteArray pcm, std::function<void()> onPlayed, QString& error);
    // Drops the sound's samples not yet handed to the device, and its notice.
    void cancel(quint64 ticket);

    // The stream position in microseconds: what has been handed to the device, and what of
    // that the device reports as played.
    qint64 writtenUs() const;
    qint64 playedUs() const;
    // How many times the feeding timer was so late that the device ran dry.
    int underruns() const { return underruns_; }

private:
    struct Sound {
        quint64 ticket;
        QByteArray pcm;
        qint64 handedOver = 0;  // bytes of pcm written to the device
        qint64 endUs = -1;      // stream position of its last sample, once all are written
        qint64 earliestUs;      // play() plus the sound's length, on clock_: it cannot be heard sooner
        qint64 deadlineMs;      // the stall guard, on clock_
        std::function<void()> onPlayed;
    };

    AudioStream(const QAudioDevice& device, const QAudioFormat& format);
    bool open(QString& error);
    void tick();
    void feed();
    // Hands the sounds whose last sample was heard (or whose device stalled) to the caller,
    // removing them from the stream.
    std::vector<std::function<void()>> takeEnded();
    void scheduleNextTick();
    qint64 usForBytes(qint64 bytes) const;
    static void stopAll();

    QAudioDevice device_;
    QAudioFormat format_;
    QAudioSink* sink_ = nullptr;  // never deleted: see the class comment
    QIODevice* output_ = nullptr;
    QTimer ticker_;
    QElapsedTimer clock_;
    std::vector<Sound> sounds_;
    QByteArray chunk_;
    qint64 written_ = 0;  // bytes handed to the device since the stream opened
    quint64 lastTicket_ = 0;
    int underruns_ = 0;
};
