#pragma once
// Compresses one recording to MP3 the way the station packs them: mixed down to mono at a
// constant 64 kbit/s, with LAME reading the WAV through libsndfile. The MP3 is written whole
// or not at all beside (or instead of) an older one.

#include "results/erroror.h"

#include <QString>

// Encodes `wavPath` into `mp3Path`. Fails for a missing or unreadable WAV and for an MP3 that
// cannot be written; an old `mp3Path` then stays as it was.
ErrorOr<void> encodeMp3(const QString& wavPath, const QString& mp3Path);

// Lowers the calling thread's scheduling priority below the interface thread's, so that
// background compression never delays the battery's timers.
void lowerThreadPriority();
