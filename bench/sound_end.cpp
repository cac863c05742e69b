// How late the end of a sound is reported by the real media device: for many short WAV files
// (50..300 ms), the time from play() to onEnded minus the sound's length. The lateness
// includes the device's start-up delay, since a step waits for both. Prints a table; never
// judges the figures.
//
//   bench_sound_end [COUNT]     (default 100 sounds)
#include "host/fakemedia.h"
#include "window/qtmedia.h"

#include <QApplication>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <algorithm>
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

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t i = size_t(std::ceil(p / 100.0 * double(values.size()))) - 1;
    return values[std::min(i, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    std::printf("sound_end: lateness of the end notice after the last sample (QtMedia, %d WAVs of 50..300 ms)\n", count);
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        std::printf("  no audio output device here; nothing measured\n");
        return 0;
    }
    QTemporaryDir dir;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(50, 300);
    QtMedia media(nullptr);
    std::vector<double> lateMs;
    int failures = 0, missing = 0;
    for (int i = 0; i < count; ++i) {
        const int ms = length(random);
        const QString path = makeTone(dir, i, ms);
        if (path.isEmpty()) return 1;
        bool ended = false;
        qint64 endedNs = 0;
        QElapsedTimer clock;
        clock.start();
        MediaError error;
        auto playback = media.play(path, std::nullopt, [&] {
            ended = true;
            endedNs = clock.nsecsElapsed();
        }, error);
        if (!playback) {
            ++failures;
            std::fprintf(stderr, "play failed at %s: %s\n", qPrintable(error.step), qPrintable(error.text));
            continue;
        }
        while (!ended && clock.elapsed() < ms + 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!ended) {
            ++missing;
            continue;
        }
        lateMs.push_back(double(endedNs) / 1e6 - ms);
    }
    if (lateMs.empty()) {
        std::printf("  no sound ended (%d failed to start, %d never ended)\n", failures, missing);
        return 0;
    }
    std::printf("  %-8s %8s %8s %8s %8s %8s\n", "sounds", "min", "p50", "p99", "max", "(ms)");
    std::printf("  %-8zu %8.1f %8.1f %8.1f %8.1f\n", lateMs.size(), *std::min_element(lateMs.begin(), lateMs.end()),
                percentile(lateMs, 50), percentile(lateMs, 99), *std::max_element(lateMs.begin(), lateMs.end()));
    if (failures || missing) std::printf("  %d failed to start, %d never ended\n", failures, missing);
    return 0;
}
