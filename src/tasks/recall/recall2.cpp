/*
 * Runs word-list learning as a loop of sound-end handlers. announceReading leads to readList,
 * which plays the first list, or the second on trial 4. prepareRecall sets the clock and wipes the
 * recording, startRecall records into the trial's file, and recallOver advances trial_ and chooses
 * what follows. Trials 0 to 3 read the first list and trial 4 the second. Trial 5 comes after a
 * timed pause with no reading, and after the sixth recall a closing sound finishes. trial_ is the
 * only state the chain shares and DoRun resets it.
 */
#include "recall2.h"

#include "recordingfile.h"

namespace {
// The recalls after the four readings of the first list, the recall of the interference
// list, and the recall of the first list after it.
constexpr int kRecalls = 6;
// The trial_ value reached after the four first-list recalls, when the interference list is read.
constexpr int kInterferenceTrial = 4;
constexpr int kDefaultRecallMs = 30000;
constexpr int kPauseBeforeLastRecallMs = 2000;
}  // namespace

TQRecall2::TQRecall2(QObject* owner) : TQFrame(owner), clockPos_(new TPersRect(80, 0, 100, 20, this)) {}

// Trial 0 gives "rec1.wav"; trial 5 gives "rec6.wav".
QString TQRecall2::recordingOf(int trial) { return QStringLiteral("rec%1.wav").arg(trial + 1); }

void TQRecall2::Reset() {
    if (!host()) return;
    for (int t = 0; t < kRecalls; ++t) ClearRecordingFile(host(), recordingOf(t));
}

void TQRecall2::DoRun() {
    TQFrame::DoRun();
    trial_ = 0;
    host()->PlayFile(QStringLiteral("Sounds\\1.wav"), std::nullopt, Handler(this, &TQRecall2::announceReading));
    host()->SetMemo(QStringLiteral("You will hear a list of words.\\nWhen it ends you have 30 seconds to say as many of "
                                   "the words as you can remember, in any order."),
                    50);
}

void TQRecall2::announceReading() {
    host()->ClearScreen();
    host()->PlayFile(QStringLiteral("Sounds\\2.wav"), std::nullopt, Handler(this, &TQRecall2::readList));
}

void TQRecall2::readList() {
    // Trial 5 never comes here: afterPause goes straight to prepareRecall.
    const QString reading = trial_ == kInterferenceTrial ? listReading2_ : listReading1_;
    host()->PlayFile(reading, std::nullopt, Handler(this, &TQRecall2::prepareRecall));
}

void TQRecall2::prepareRecall() {
    host()->ClearScreen();
    // RecordingTime under 1000 ms (the default is -1) becomes 30000 and is stored back, so every
    // later trial uses it too.
    if (recordingTime_ < 1000) recordingTime_ = kDefaultRecallMs;
    host()->SetClock(clockText_, clockPos_->rect(), 0, recordingTime_ / 1000);
    host()->PlayFile(QStringLiteral("Sounds\\4.wav"), std::nullopt, Handler(this, &TQRecall2::startRecall));
    // The file is wiped while Sounds\\4.wav plays, before startRecall records into it.
    ClearRecordingFile(host(), recordingOf(trial_));
}

void TQRecall2::startRecall() {
    RecordInto(host(), recordingOf(trial_));
    host()->StartClock(Handler(this, &TQRecall2::recallOver));
}

void TQRecall2::recallOver() {
    host()->StopRecording();
    // trial_ now counts finished recalls: 1 after the first.
    ++trial_;
    host()->ClearScreen();
    switch (trial_) {
    case 1:
    case 2:
    case 3:
        host()->SetMemo(QStringLiteral("Stop now and listen.\\nThe same list will be read again. Then say as many of "
                                       "its words as you can, including the ones you said before."),
                        50);
        host()->PlayFile(QStringLiteral("Sounds\\5.wav"), std::nullopt, Handler(this, &TQRecall2::announceReading));
        break;
    case kInterferenceTrial:
        host()->SetMemo(QStringLiteral("Stop now.\\nA second, different list will be read. Then say words from this "
                                       "second list only."),
                        50);
        host()->PlayFile(QStringLiteral("Sounds\\6.wav"), std::nullopt, Handler(this, &TQRecall2::announceReading));
        break;
    case kInterferenceTrial + 1:
        // After the fifth recall no list is read; 2000 ms later afterPause gives the last
        // instruction.
        pause_.start(host()->scheduler(), kPauseBeforeLastRecallMs, [this] { afterPause(); });
        break;
    // trial_ is 6 after the sixth recall; the closing sound's end finishes the step.
    case kRecalls:
        host()->PlayFile(QStringLiteral("Sounds\\A.wav"), std::nullopt, Handler(this, [this](QObject*) { Finish(); }));
        break;
    default:
        Finish();
    }
}

void TQRecall2::afterPause() {
    pause_.kill();
    host()->SetMemo(QStringLiteral("Stop now.\\nNow say the words of the first list only, in any order."), 50);
    host()->PlayFile(QStringLiteral("Sounds\\8.wav"), std::nullopt, Handler(this, &TQRecall2::prepareRecall));
}

void TQRecall2::Stop() {
    // Killing the pause keeps afterPause from starting a recall after the step has stopped.
    pause_.kill();
    TQFrame::Stop();
}
