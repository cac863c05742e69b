// How late the end of a sound is reported by the real media device: for many short WAV files
// (50..300 ms) played one after another with short random gaps, as steps chain them, the time
// from play() to onEnded minus the sound's length. This includes the device's start-up delay
// (the buffer queued ahead of the sound), since a step waits for both, so it is an upper bound
// on how late the notice runs after the last sample was heard; a negative figure would be an
// end reported before the sound could have been heard. The first sound after the output
// stream opened is shown on its own line, as the station opens it at start-up. Rounds run on a
// quiet machine and beside an MP3 encoder, with the interface thread (which the end notice
// reaches) in the normal class and in the real-time class as the station runs it. Prints tables; never judges
// the figures.
//
//   bench_sound_end [COUNT]     (default 100 sounds per round)
#include "benchsupport.h"
#include "host/fakemedia.h"
#include "window/audiostream.h"
#include "window/interfacepriority.h"
#include "window/qtmedia.h"

#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

QString makeTone(const QTemporaryDir& dir, int index, int ms) {
    constexpr int rate = 22050;
    const qint64 frames = qint64(rate) * ms / 1000;
    std::vector<qint16> samples(static_cast<size_t>(frames));
    for (qint64 i = 0; i < frames; ++i) samples[size_t(i)] = qint16(6000 * std::sin(2 * M_PI * 660 * double(i) / rate));
    const QString path = dir.filePath(QStringLiteral("tone%1.wav").arg(index));
    QString error;
    if (!writeWav16(path, rate, 1, samples.data(), frames, error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return {};
    }
    return path;
}

// Runs the event loop, sleeping between events as the station's loop does, for `ms`.
void pumpFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Plays `path` (`ms` long) and returns the lateness of its end notice in milliseconds, or NaN
// when it failed to start or never ended.
double lateness(QtMedia& media, const QString& path, int ms) {
    bool ended = false;
    qint64 endedNs = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    MediaError error;
    auto playback = media.play(path, std::nullopt, [&] {
        ended = true;
        endedNs = clock.nsecsElapsed();
        loop.quit();
    }, error);
    if (!playback) {
        std::fprintf(stderr, "play failed at %s: %s\n", qPrintable(error.step), qPrintable(error.text));
        return NAN;
    }
    QTimer::singleShot(ms + 10000, &loop, &QEventLoop::quit);
    loop.exec();
    return ended ? double(endedNs) / 1e6 - ms : NAN;
}

struct Round {
    std::vector<double> lateMs;
    int lost = 0;
};

Round runRound(QtMedia& media, const QTemporaryDir& dir, int count, std::mt19937& random) {
    std::uniform_int_distribution<int> length(50, 300), gap(0, 200);
    Round round;
    for (int i = 0; i < count; ++i) {
        const int ms = length(random);
        const QString path = makeTone(dir, i, ms);
        const double late = path.isEmpty() ? NAN : lateness(media, path, ms);
        if (std::isnan(late)) ++round.lost;
        else round.lateMs.push_back(late);
        pumpFor(gap(random));
    }
    return round;
}

void printRow(const char* label, const Round& r, const bench::MachineCheck& check, int underruns) {
    const bench::Summary s = bench::Summary::of(r.lateMs);
    std::printf("  %-38s %6zu %8.1f %8.1f %8.1f %8.1f %9d  %s\n", label, s.n, s.min, s.p50, s.p99, s.max, underruns,
                qPrintable(check.text()));
    if (r.lost) std::printf("  %d sounds failed to start or never ended\n", r.lost);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    std::printf("sound_end: lateness of the end notice after play() + the sound's length (QtMedia, WAVs of 50..300 ms)\n");
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        std::printf("  no audio output device here; nothing measured\n");
        return 0;
    }
    QTemporaryDir dir;
    std::mt19937 random(7);
    const pid_t interfaceThread = pid_t(gettid());
    QtMedia media(nullptr);
    QString error;
    AudioStream* stream = AudioStream::forDevice(device, error);
    if (!stream) {
        std::printf("  the output stream does not open: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("  stream: %d Hz, %d channels, %d ms asked of the device ahead of what is heard\n",
                stream->format().sampleRate(), stream->format().channelCount(), AudioStream::kBufferMs);
    std::printf("  %s\n", qPrintable(AudioStream::feederNote()));
    std::printf("  %-38s %6s %8s %8s %8s %8s %9s  %s\n", "round", "sounds", "min", "p50", "p99", "max", "underruns",
                "machine check (waited: the interface thread)");
    std::printf("  %-38s %6s %8s %8s %8s %8s\n", "", "", "(ms)", "(ms)", "(ms)", "(ms)");

    {
        bench::MachineCheck check(interfaceThread);
        const int before = stream->underruns();
        Round first;
        const QString path = makeTone(dir, 9999, 200);
        check.start();
        const double late = lateness(media, path, 200);
        check.stop();
        if (std::isnan(late)) ++first.lost;
        else first.lateMs.push_back(late);
        printRow("first after opening", first, check, stream->underruns() - before);
    }
    // Quiet and loaded rounds with the interface thread in the normal class, then in the
    // real-time class as the station program runs it (the end notice is delivered there).
    for (bool fifo : {false, true}) {
        QString note;
        if (fifo && !InterfacePriority::raise(note)) {
            std::printf("  (no real-time rounds: %s)\n", qPrintable(note));
            break;
        }
        const char* thread = fifo ? "interface thread fifo" : "interface thread normal";
        {
            bench::MachineCheck check(interfaceThread);
            const int before = stream->underruns();
            check.start();
            const Round quiet = runRound(media, dir, count, random);
            check.stop();
            printRow(qPrintable(QStringLiteral("quiet, %1").arg(QLatin1String(thread))), quiet, check,
                     stream->underruns() - before);
        }
        bench::Mp3Encoding encoder;
        QString problem;
        if (!encoder.start(0, problem)) {
            std::printf("  (no loaded round: %s)\n", qPrintable(problem));
            continue;
        }
        bench::MachineCheck check(interfaceThread);
        const int before = stream->underruns();
        check.start();
        const Round loaded = runRound(media, dir, count, random);
        check.stop();
        printRow(qPrintable(QStringLiteral("MP3 encoding, %1").arg(QLatin1String(thread))), loaded, check,
                 stream->underruns() - before);
    }
    InterfacePriority::lower();
    return 0;
}
