#include "choicedemo.h"

#include "engine/buttonrow.h"

void TQChoiceDemo::DoRun() {
    TQFrame::DoRun();  // the opening narration ends in SoundDone
    ShowItem(demoQuestion_, false);
    if (soundFile().isEmpty()) SoundDone();
}

void TQChoiceDemo::SoundDone() {
    if (shortDemo_) {
        Finish();
        return;
    }
    // The hand glides to the answer while the narration explains; the later of the two presses.
    join_.start([this] { press(); });
    host()->ShowHand(100, 100);
    const QPoint answer = buttonrow::spacedCentre(buttonsArea()->rect(), optionCount(), demoAnswer_ - 1);
    host()->MoveHand(answer.x(), answer.y(), ThisRun([this] { join_.handFinished(); }));
    PlayOrSkip(host(), soundFile2_, ThisRun([this] { join_.narrationFinished(); }));
}

void TQChoiceDemo::press() {
    host()->ClickHand(500, ThisRun([this] {
        join_.start([this] { Finish(); });
        host()->MoveHand(0, 100, ThisRun([this] {
            host()->HideHand();
            join_.handFinished();
        }));
        PlayOrSkip(host(), soundFile3_, ThisRun([this] { join_.narrationFinished(); }));
    }));
}

void TQChoiceDemo::Stop() {
    join_.start(nullptr);
    if (host()) host()->HideHand();
    TQChoiceBase::Stop();
}
