/*
 * Plays the demonstration as a chain of host callbacks. After the opening sound the hand travels
 * to the base while the second narration plays. The third narration then leads to the lit target
 * and the touch, and the fourth plays during the way back. Each NarrationHandJoin is started with
 * the next step and is told separately when the narration and when the hand movement has finished.
 * Stop clears both joins and hides the hand.
 */
#include "choicertdemo.h"

void TQChoiceRTDemo::DoRun() {
    TQFrame::DoRun();
    ShowTargets();
    // Both handlers are none, so the base ignores touches throughout the demonstration.
    ShowBase(Handler(), Handler());
    // With no opening sound nothing else would call SoundDone, so it is called here.
    if (soundFile().isEmpty()) SoundDone();
}

void TQChoiceRTDemo::SoundDone() {
    if (!isRunning()) return;
    // The join is armed before the hand moves and the narration starts, so neither completion can
    // arrive before it exists.
    toBase_.start([this] { PlayOrSkip(host(), soundFile3_, Handler(this, &TQChoiceRTDemo::lightTarget)); });
    host()->ShowHand(100, 50);
    const QPoint base = Centre(basePos()->rect());
    host()->MoveHand(base.x(), base.y(), Handler(this, &TQChoiceRTDemo::handAtBase));
    PlayOrSkip(host(), soundFile2_, Handler(this, [this](QObject*) { toBase_.narrationFinished(); }));
}

void TQChoiceRTDemo::restHandOnBase(bool ring) {
    host()->HideHand();
    host()->SetSpotBorder(0, ring);
    const QPoint base = Centre(basePos()->rect());
    host()->ShowHand(base.x(), base.y());
}

void TQChoiceRTDemo::handAtBase() {
    restHandOnBase(true);
    toBase_.handFinished();
}

void TQChoiceRTDemo::lightTarget() {
    // Only the first trial line is shown; an empty list uses target 1.
    const int k = sequenceS_.isEmpty() ? 1 : TargetOf(sequenceS_.first());
    // A line that names no target still shows the movement, to the first one.
    target_ = k >= 1 && k <= 4 ? k : 1;
    // The target lights with no touch handler, so a subject's tap on it does nothing.
    host()->ActivateColorSpot(target_, spotNormalColor_, Handler(), spotHighlightColor_);
    restHandOnBase(false);
    const QPoint to = Centre(TargetRect(target_));
    host()->MoveHand(to.x(), to.y(), Handler(this, &TQChoiceRTDemo::handAtTarget));
}

void TQChoiceRTDemo::handAtTarget() {
    host()->HideHand();
    // The target goes out and the base loses its ring as the hand arrives, before the 500 ms press
    // is shown.
    host()->ActivateColorSpot(0, spotNormalColor_, Handler(), spotNormalColor_);
    ShowBase(Handler(), Handler());
    const QPoint at = Centre(TargetRect(target_));
    host()->ShowHand(at.x(), at.y());
    host()->ClickHand(500, Handler(this, &TQChoiceRTDemo::afterTouch));
}

void TQChoiceRTDemo::afterTouch() {
    // A short demonstration ends at the touch, with no return to the base and no fourth narration.
    if (shortDemo_) {
        host()->HideHand();
        Finish();
        return;
    }
    leaving_.start([this] {
        host()->MoveHand(50, 110, Handler(this, [this](QObject*) {
            host()->HideHand();
            Finish();
        }));
    });
    const QPoint base = Centre(basePos()->rect());
    host()->MoveHand(base.x(), base.y(), Handler(this, [this](QObject*) {
        restHandOnBase(true);
        leaving_.handFinished();
    }));
    PlayOrSkip(host(), soundFile4_, Handler(this, [this](QObject*) { leaving_.narrationFinished(); }));
}

void TQChoiceRTDemo::Stop() {
    // Starting both joins with no step clears what they would run, so a late hand or narration
    // callback then does nothing.
    toBase_.start(nullptr);
    leaving_.start(nullptr);
    if (host()) host()->HideHand();
    TQChoiceRTBase::Stop();
}
