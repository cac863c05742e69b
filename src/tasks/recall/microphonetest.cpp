/*
 * Runs the microphone check as a chain of handlers. offerRecording shows InfoText and the continue
 * button, and record starts recording into RecordingFile with a timer of RecordingTime ms.
 * recordingOver stops the recording and plays SoundFile2, or skips it, before playBack, and
 * askAccept then offers OK and REPEAT. gate_ is opened before each offer and checked by each
 * press, and repeat loops back to offerRecording.
 */
#include "microphonetest.h"

#include "engine/memotext.h"
#include "engine/narration.h"
#include "recordingfile.h"

TQMicrophoneTest::TQMicrophoneTest(QObject* owner)
    : TQFrame(owner),
      continuePos_(new TPersRect(40, 70, 60, 80, this)),
      repeatPos_(new TPersRect(60, 70, 80, 80, this)),
      donePos_(new TPersRect(20, 70, 40, 80, this)) {}

void TQMicrophoneTest::Reset() {
    // An empty RecordingFile clears nothing here, and authoringError lets it pass too.
    if (host() && !recordingFile_.isEmpty()) ClearRecordingFile(host(), recordingFile_);
}

QString TQMicrophoneTest::authoringError() const {
    if (recordingFile_.isEmpty() || isPlainFileName(recordingFile_)) return QString();
    return QStringLiteral("RecordingFile \"%1\" is not a plain file name of the data folder").arg(recordingFile_);
}

void TQMicrophoneTest::DoRun() {
    TQFrame::DoRun();  // plays the first instruction
    offerRecording();
}

void TQMicrophoneTest::offerRecording() {
    host()->HideButtons();
    host()->SetMemo(memoLines(infoText_), textBottom_);
    host()->SetButton(0, continueText_, continuePos_->rect(), Handler(this, &TQMicrophoneTest::record), 0, colors::Black);
    // Wiping on every offer means each attempt, including a repeat, starts from the empty
    // template.
    Reset();
    gate_.open();
}

void TQMicrophoneTest::record() {
    if (!gate_.take()) return;
    host()->StopPlay();
    host()->HideButtons();
    RecordInto(host(), recordingFile_);
    // The timer alone ends the recording, after RecordingTime ms.
    timer_.start(host()->scheduler(), recordingTime_, [this] { recordingOver(); });
}

void TQMicrophoneTest::recordingOver() {
    timer_.kill();
    host()->StopRecording();
    host()->ClearScreen();
    host()->SetMemo(memoLines(questionText_), textBottom_);
    PlayOrSkip(host(), soundFile2_, Handler(this, &TQMicrophoneTest::playBack));
}

void TQMicrophoneTest::playBack() {
    // The end of the playback, not a timer, brings up the OK and REPEAT buttons.
    host()->PlayFile(recordingFile_, std::nullopt, Handler(this, &TQMicrophoneTest::askAccept));
}

void TQMicrophoneTest::askAccept() {
    // SoundFile3 plays with an empty handler, so the buttons appear without waiting for it.
    if (!soundFile3_.isEmpty()) host()->PlayFile(soundFile3_, std::nullopt, Handler());
    // OK finishes only when it gets through the gate, so it cannot finish twice or race REPEAT.
    host()->SetButton(0, doneText_, donePos_->rect(), Handler(this, [this](QObject*) {
        if (!gate_.take()) return;
        Finish();
    }), 0, colors::Black);
    host()->SetButton(1, repeatText_, repeatPos_->rect(), Handler(this, &TQMicrophoneTest::repeat), 0, colors::Black);
    gate_.open();
}

void TQMicrophoneTest::repeat() {
    if (!gate_.take()) return;
    host()->StopPlay();
    // The first instruction (SoundFile) is played again on each repeat before the new offer.
    if (!soundFile().isEmpty()) host()->PlayFile(soundFile(), std::nullopt, Handler());
    offerRecording();
}

void TQMicrophoneTest::Stop() {
    timer_.kill();
    gate_.close();
    if (host()) host()->StopRecording();  // what was said so far is kept
    TQFrame::Stop();
}
