/*
 * Plays the narrated digit span demonstration as a chain of callbacks: the opening sound ends in
 * SoundDone, the example is presented, two narrations bring up the keypad, and then the hand types
 * the example while the fourth narration plays. The join runs the closing narration and Finish
 * only after it has been told that both the hand and the fourth narration are done. Stop clears
 * the join and hides the hand.
 */
#include "vdsdemo.h"

#include "engine/keypad.h"

void TQVDSdemo::DoRun() {
    TQFrame::DoRun();  // the opening narration ends in SoundDone
    host()->SetWhiteCard(digitPos()->rect(), colors::White);
    // With no opening sound nothing else would call SoundDone, so it is called here.
    if (soundFile().isEmpty()) SoundDone();
}

void TQVDSdemo::SoundDone() {
    PresentSequence(exampleSequence_, [this] { exampleShown(); });
}

void TQVDSdemo::exampleShown() {
    PlayOrSkip(host(), soundFile2_, Handler(this, &TQVDSdemo::showKeypadAndExplain));
}

void TQVDSdemo::showKeypadAndExplain() {
    host()->ClearScreen();
    ShowKeypad();  // its keys do nothing here
    PlayOrSkip(host(), soundFile3_, Handler(this, &TQVDSdemo::typeTheExample));
}

void TQVDSdemo::typeTheExample() {
    // The join is armed before the narration and the hand start, so neither completion can arrive
    // first.
    join_.start([this] { closing(); });
    // An empty fourth sound counts as finished at once, and the hand alone decides when the
    // closing follows.
    if (soundFile4_.isEmpty()) {
        join_.narrationFinished();
    } else {
        host()->PlayFile(soundFile4_, std::nullopt, Handler(this, [this](QObject*) {
            if (shortDemo_) {
                // A short demonstration ends with this narration; the hand goes with it.
                host()->HideHand();
                Finish();
                return;
            }
            join_.narrationFinished();
        }));
    }
    host()->ShowHand(100, 100);
    handPosition_ = 1;
    handStep();
}

int TQVDSdemo::digitToPress() const {
    const int n = exampleSequence_.size();
    // Reversed with "482": position 1 reads index 2 ('2'), position 3 reads index 0 ('4').
    const int index = reversed() ? n - handPosition_ : handPosition_ - 1;
    // digitValue gives -1 for a character that is not a digit, which the loop below passes over.
    return exampleSequence_.at(index).digitValue();
}

void TQVDSdemo::handStep() {
    // Once every position is used, the hand leaves for (0, 100), is hidden, and only then reports
    // its part done.
    if (handPosition_ > exampleSequence_.size()) {
        host()->MoveHand(0, 100, Handler(this, [this](QObject*) {
            host()->HideHand();
            join_.handFinished();
        }));
        return;
    }
    int digit = digitToPress();
    ++handPosition_;
    // Characters that are not keys of the pad are passed over, however many there are.
    while (digit < 1 || digit > 9) {
        if (handPosition_ > exampleSequence_.size()) {
            // This call reaches the branch above, so the hand leaves even when the last characters
            // were not keys.
            handStep();
            return;
        }
        digit = digitToPress();
        ++handPosition_;
    }
    const QPoint key = keypad::keyCentre(keypadPos()->rect(), digit);
    host()->MoveHand(key.x(), key.y(), Handler(this, [this](QObject*) {
        // Each key press chains the next step, so the hand types one key at a time.
        host()->ClickHand(500, Handler(this, &TQVDSdemo::handStep));
    }));
}

void TQVDSdemo::closing() {
    PlayOrSkip(host(), soundFile5_, Handler(this, [this](QObject*) { Finish(); }));
}

void TQVDSdemo::Stop() {
    join_.start(nullptr);
    if (host()) host()->HideHand();
    TQVDSbase::Stop();
}
