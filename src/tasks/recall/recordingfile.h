#pragma once
// The spoken-answer steps record into files of the data folder that the battery names
// ("rec1.wav", "RecS.wav", "Rec" + a list word + ".wav"). Before each recording the file is
// reset to a copy of the silent "Sounds\Empty.wav", so a recording that never starts leaves
// a valid silent WAV behind and a repeated attempt never leaves stale speech in the file.

#include "engine/qbase.h"

#include <QStringList>

// True when `name` is a plain file name: not empty, no folder separator, no "..", no drive.
// Only such names are recorded; anything else could write outside the data folder.
bool isPlainFileName(const QString& name);

// Replaces the recording `name` with a copy of "Sounds\Empty.wav", whole or not at all. A
// failure is shown to the operator with its fixed text and the step goes on; returns whether
// the file was reset.
bool ClearRecordingFile(QBase* host, const QString& name);

// Starts recording into `name` unless it is not a plain file name, which is logged and shown
// to the operator instead (the step goes on without the recording).
void RecordInto(QBase* host, const QString& name);

// The lines of a word list up to its first empty line, or all of them when it has none.
QStringList wordsUpToBlank(const QStringList& list);
