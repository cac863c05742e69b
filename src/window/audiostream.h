#pragma once
// AudioStream is the one output stream kept open on a sound device for the program's whole
// life. It is opened once with a small buffer and fed all the time from a short timer: with
// the samples of the sounds being played, mixed, and with silence between them, so the device
// never runs dry and its latency stays at the size of that buffer. A sound has been heard
// when the device's count of microseconds played (processedUSecs, which already allows for
// the device's own latency) passes the stream position of the sound's last sample.
//
// The stream is fed from a thread of its own (the sound feeder), in the real-time class where
// the system allows it, so a busy interface thread neither starves the device nor delays the
// notice that a sound has ended; the notice itself is delivered on the thread that asked for
// the sound, through its event loop.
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
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
    // cannot be opened; a later call tries again. Called from the interface thread, as are
    // play() and cancel().
    static AudioStream* forDevice(const QAudioDevice& device, QString& error);
    // A line for the session log: whether the sound feeder got real-time scheduling.
    static QString feederNote();

    // The format sounds must be in to be played on this stream.
    const QAudioFormat& format() const { return format_; }
    // True while the device takes samples.
    bool isOpen() const;

    // Starts playing `pcm` (in format()) at once, mixed with whatever else plays. `onPlayed`
    // is called from the interface thread's event loop, never inside play(), once the last
    // sample has been heard.
    // Returns the sound's ticket, or 0 with `error` filled when the device cannot play.
    quint64 play(QByteArray pcm, std::function<void()> onPlayed, QString& error);
    // Drops the sound's samples not yet handed to the device, and its notice.
    void cancel(quint64 ticket);
    // Holds the sound where it is (true): none of its samples are handed on until it goes on
    // (false), and its end is looked for only after that.
    void setHeld(quint64 ticket, bool held);

    // The stream position in microseconds: what has been handed to the device, and what of
    // that the device reports as played.
    // (The figures of the feeder's last round, which comes every few milliseconds.)
    qint64 writtenUs() const;
    qint64 playedUs() const { return playedUs_.load(); }
    // How many times the feeding timer was so late that the device ran dry.
    int underruns() const { return underruns_.load(); }

private:
    struct Sound {
        quint64 ticket;
        QByteArray pcm;
        qint64 handedOver = 0;  // bytes of pcm written to the device
        qint64 endUs = -1;      // stream position of its last sample, once all are written
        qint64 earliestUs;      // play() plus the sound's length, on clock_: it cannot be heard sooner
        qint64 deadlineMs;      // the stall guard, on clock_
        bool held = false;
    };

    AudioStream(const QAudioDevice& device, const QAudioFormat& format);
    // Runs `fn` on the sound feeder and waits for it.
    void onFeeder(const std::function<void()>& fn);
    // The rest runs on the sound feeder, with mutex_ held where sounds_ is touched.
    bool open(QString& error);
    void tick();
    void feed();
    // Removes the sounds whose last sample was heard (or whose device stalled) and returns
    // their tickets.
    std::vector<quint64> takeEnded();
    void scheduleNextTick();
    qint64 usForBytes(qint64 bytes) const;
    // On the interface thread: the sound's notice, unless it was cancelled meanwhile.
    void deliverEnd(quint64 ticket);
    static void stopAll();

    QAudioDevice device_;
    QAudioFormat format_;
    QAudioSink* sink_ = nullptr;  // never deleted: see the class comment
    QIODevice* output_ = nullptr;
    QTimer ticker_;
    QElapsedTimer clock_;
    std::mutex mutex_;  // guards sounds_ between the feeder and the interface thread
    std::vector<Sound> sounds_;
    QByteArray chunk_;
    std::atomic<bool> open_{false};
    std::atomic<qint64> written_{0};  // bytes handed to the device since the stream opened
    std::atomic<qint64> playedUs_{0};
    std::atomic<int> underruns_{0};
    // Interface thread only: the notices of sounds not yet ended or cancelled, by ticket.
    std::map<quint64, std::function<void()>> notices_;
    quint64 lastTicket_ = 0;
};
