#pragma once
// Decoding a sound file (anything libsndfile reads: WAV, AIFF, FLAC, Ogg ...) into PCM of a
// given format: the sound is mixed to the format's channels and resampled to its rate.

#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <optional>

struct DecodedSound {
    QAudioFormat format;  // the format of `pcm`
    QByteArray pcm;       // interleaved samples in `format`
    qint64 durationUs() const { return format.durationForBytes(qint32(std::min<qint64>(pcm.size(), INT32_MAX))); }
};

// True when libsndfile can read the file (its format is known to it); otherwise `whyNot`
// (when given) says why in plain words.
bool isSoundFile(const QString& path, QString* whyNot = nullptr);
// Decodes `path` into `target`. On failure returns none and a plain text in `error`.
std::optional<DecodedSound> decodeSound(const QString& path, const QAudioFormat& target, QString& error);
