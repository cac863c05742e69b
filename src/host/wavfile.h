#pragma once
// WAV files the station writes itself: recordings and the silent stand-ins of headless runs.

#include <QString>
#include <QtGlobal>

// Writes 16-bit PCM samples (interleaved) to a WAV file whole or not at all: the data goes to
// a temporary file beside the target, which replaces the target only when complete. Missing
// folders are created. The file and any folder made for it are the station's user's alone.
// On failure returns false with a plain text in `error`.
bool writeWav16(const QString& path, int sampleRate, int channels, const qint16* samples, qint64 frames,
                QString& error);
