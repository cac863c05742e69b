/*
 * Records one timed spoken answer. DoRun shows InfoText and wipes RecordingFile while the base
 * step plays SoundFile. SoundDone then clears the screen, sets a clock and starts the recording.
 * The clock's end stops the recording and finishes the step.
 */
#include "plainrecording.h"

#include "engine/memotext.h"
#include "recordingfile.h"

TQPlainRecording::TQPlainRecording(QObject* owner) : TQFrame(owner), clockPos_(new TPersRect(80, 0, 100, 20, this)) {}

void TQPlainRecording::Reset() {
    if (host()) ClearRecordingFile(host(), recordingFile_);
}

QString TQPlainRecording::authoringError() const {
    if (isPlainFileName(recordingFile_)) return QString();
    return QStringLiteral("RecordingFile \"%1\" is not a plain file name of the data folder").arg(recordingFile_);
}

void TQPlainRecording::DoRun() {
    TQFrame::DoRun();  // the spoken instruction ends in SoundDone
    host()->SetMemo(memoLines(infoText_), textBottom_);
    Reset();
    // With no SoundFile the recording starts at once.
    if (soundFile().isEmpty()) SoundDone();
}

void TQPlainRecording::SoundDone() {
    host()->ClearScreen();
    // Whole seconds by integer division: RecordingTime 45500 gives a 45-second clock.
    host()->SetClock(clockText_, clockPos_->rect(), 0, recordingTime_ / 1000);
    RecordInto(host(), recordingFile_);
    host()->StartClock(Handler(this, &TQPlainRecording::clockFull));
}

void TQPlainRecording::clockFull() {
    host()->StopRecording();
    Finish();
}
