#include "workmemdemo.h"

void TQWorkMemDemo::DoRun() {
    TQFrame::DoRun();  // the opening narration plays while the letters run
    firstTarget_ = true;
    ShowSpot(Handler());
    firstTargetShown_.start([this] { afterFirstTarget(); });
    beforeFinish_.start([this] { Finish(); });
    PresentLetters(sequence(), [this] { HandTap(); }, [this] { Announce(); }, [this] { SequenceOver(); });
}

void TQWorkMemDemo::Announce() {
    if (!firstTarget_ || !nextIsTarget()) return;
    firstTarget_ = false;
    PlayOrSkip(host(), soundFile2_, Handler(this, [this](QObject*) { firstTargetShown_.narrationFinished(); }));
}

void TQWorkMemDemo::HandTap() {
    const QPoint spot = spotCentre();
    host()->ShowHand(100, 100);
    host()->MoveHand(spot.x(), spot.y(), Handler(this, [this](QObject*) {
        host()->ClickHand(500, Handler(this, [this](QObject*) {
            host()->HideHand();  // the hand does not stay on screen between targets
            firstTargetShown_.handFinished();
        }));
    }));
}

// Joined once: the later targets' taps do not start the closing narration again.
void TQWorkMemDemo::afterFirstTarget() {
    if (shortDemo_) {
        StopLetters();
        host()->ClearScreen();
        host()->PlayFile(QStringLiteral("Sounds\\Wait1.wav"), std::nullopt, Handler(this, [this](QObject*) { Finish(); }));
        return;
    }
    PlayOrSkip(host(), soundFile3_, Handler(this, [this](QObject*) { beforeFinish_.narrationFinished(); }));
}

void TQWorkMemDemo::SequenceOver() {
    // Without a target there is nothing to show and nothing to narrate after it.
    if (firstTarget_) beforeFinish_.narrationFinished();
    beforeFinish_.handFinished();
}

void TQWorkMemDemo::Stop() {
    firstTargetShown_.start(nullptr);
    beforeFinish_.start(nullptr);
    TQWorkMemBase::Stop();
    if (host()) host()->HideHand();
}
