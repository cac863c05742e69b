/*
 * Turns a sound file into raw PCM for a given QAudioFormat in a fixed order. libsndfile reads all
 * frames as interleaved floats, mixChannels fits them to the target's channels, resample brings
 * them to its rate, and toPcm scales them to its sample format. The file handle is a unique_ptr
 * whose deleter calls sf_close, so every return closes it.
 */
#include "audiodecode.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <vector>

namespace {

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Mixes interleaved float frames from `from` channels to `to` channels: mono is copied to
// every output, anything to mono is averaged, otherwise channels are matched in order and
// extra outputs are silent.
std::vector<float> mixChannels(const std::vector<float>& in, int from, int to) {
    if (from == to) return in;
    // A trailing partial frame is dropped: five floats in stereo give two frames.
    const size_t frames = in.size() / size_t(from);
    std::vector<float> out(frames * size_t(to), 0.0f);
    for (size_t i = 0; i < frames; ++i) {
        const float* src = &in[i * size_t(from)];
        float* dst = &out[i * size_t(to)];
        if (from == 1) {
            std::fill(dst, dst + to, src[0]);
        } else if (to == 1) {
            float sum = 0;
            for (int c = 0; c < from; ++c) sum += src[c];
            // Stereo samples of 0.2 and 0.4 become mono 0.3.
            dst[0] = sum / float(from);
        } else {
            // Six channels to stereo keep the first two. Stereo to six leaves the last four at the
            // zero they were filled with.
            for (int c = 0; c < std::min(from, to); ++c) dst[c] = src[c];
        }
    }
    return out;
}

// Linear-interpolation resampling; enough for spoken instructions and beeps.
std::vector<float> resample(const std::vector<float>& in, int channels, int fromRate, int toRate) {
    if (fromRate == toRate) return in;
    const qint64 inFrames = qint64(in.size()) / channels;
    // 44100 frames at 44100 Hz become 48000 frames at 48000 Hz. The integer division rounds the
    // count down.
    const qint64 outFrames = inFrames * toRate / fromRate;
    std::vector<float> out(size_t(outFrames * channels));
    for (qint64 i = 0; i < outFrames; ++i) {
        const double pos = double(i) * fromRate / toRate;
        const qint64 a = qint64(pos);
        // At the last input frame there is no next one, so b stays on that frame.
        const qint64 b = std::min(a + 1, inFrames - 1);
        const float t = float(pos - double(a));
        for (int c = 0; c < channels; ++c)
            out[size_t(i * channels + c)] = in[size_t(a * channels + c)] * (1 - t) + in[size_t(b * channels + c)] * t;
    }
    return out;
}

QByteArray toPcm(const std::vector<float>& samples, QAudioFormat::SampleFormat format) {
    QByteArray out;
    switch (format) {
    case QAudioFormat::Float:
        out.resize(qsizetype(samples.size() * sizeof(float)));
        std::memcpy(out.data(), samples.data(), size_t(out.size()));
        break;
    case QAudioFormat::Int32: {
        out.resize(qsizetype(samples.size() * sizeof(qint32)));
        auto* p = reinterpret_cast<qint32*>(out.data());
        for (size_t i = 0; i < samples.size(); ++i)
            p[i] = qint32(std::clamp(double(samples[i]), -1.0, 1.0) * 2147483647.0);
        break;
    }
    case QAudioFormat::UInt8: {
        out.resize(qsizetype(samples.size()));
        auto* p = reinterpret_cast<quint8*>(out.data());
        for (size_t i = 0; i < samples.size(); ++i)
            p[i] = quint8(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 127.0f) + 128);
        break;
    }
    // Int16 and any other sample format land here.
    default: {
        out.resize(qsizetype(samples.size() * sizeof(qint16)));
        auto* p = reinterpret_cast<qint16*>(out.data());
        for (size_t i = 0; i < samples.size(); ++i)
            p[i] = qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        break;
    }
    }
    return out;
}

}  // namespace

bool isSoundFile(const QString& path, QString* whyNot) {
    SF_INFO info{};
    SndFilePtr f(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!f && whyNot)
        *whyNot = QStringLiteral("The file \"%1\" cannot be read as sound: %2.")
                      .arg(path, QString::fromUtf8(sf_strerror(nullptr)));
    return f != nullptr;
}

std::optional<DecodedSound> decodeSound(const QString& path, const QAudioFormat& target, QString& error) {
    SF_INFO info{};
    SndFilePtr file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file) {
        error = QStringLiteral("The file \"%1\" cannot be read as sound: %2.")
                    .arg(path, QString::fromUtf8(sf_strerror(nullptr)));
        return std::nullopt;
    }
    // Checked first because mixChannels divides by the channel count and resample by the rate.
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = QStringLiteral("The file \"%1\" has no channels or no sample rate.").arg(path);
        return std::nullopt;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_float(file.get(), samples.data(), info.frames);
    // Fewer frames than the header promised may be read, so the buffer is cut to what was read; a
    // negative result leaves it empty.
    samples.resize(size_t(std::max<sf_count_t>(read, 0)) * size_t(info.channels));
    samples = mixChannels(samples, info.channels, target.channelCount());
    samples = resample(samples, target.channelCount(), info.samplerate, target.sampleRate());
    return DecodedSound{target, toPcm(samples, target.sampleFormat())};
}
