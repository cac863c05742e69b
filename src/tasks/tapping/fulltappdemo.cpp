/*
 * Narrates the tapping demonstration: DoRun shows the inert circle and the clock, and SoundDone
 * starts the clock, the hand and the second narration together. The tapping join waits for the
 * narration chain (second, then after Delay the third) and for the hand, which taps Quota times
 * or, with no quota, until the narration is over. Then the closing join waits for the last
 * narration and the hand leaving.
 */
#include "fulltappdemo.h"

namespace {
// How long the hand holds each tap.
constexpr int kHandTapMs = 300;
}

void TQFullTappDemo::DoRun() {
    TQFrame::DoRun();
    handTaps_ = 0;
    ShowSpot(Handler());
    // Example: Duration 10000 shows the clock at 0 of 10 seconds.
    if (duration_ > 0) host()->SetClock(clockText_, clockPos_->rect(), 0, duration_ / 1000);
    if (soundFile().isEmpty()) SoundDone();
}

void TQFullTappDemo::SoundDone() {
    if (!isRunning()) return;
    if (duration_ > 0) host()->StartClock(Handler());  // it stops by itself when full
    host()->ShowHand(100, 100);
    tapping_.start([this] { closing(); });
    const QPoint centre = SpotCentre();
    host()->MoveHand(centre.x(), centre.y(), Handler(this, &TQFullTappDemo::HandArrived));
    // Without a second narration the narration side is done at once, so with no quota the hand
    // reaches the circle and stops without tapping.
    if (soundFile2_.isEmpty())
        tapping_.narrationFinished();
    else
        host()->PlayFile(soundFile2_, std::nullopt, Handler(this, &TQFullTappDemo::secondNarrationDone));
}

void TQFullTappDemo::HandArrived() {
    handTimer_.kill();
    // Tapping without a quota goes on until the narration is over.
    if (quota_ < 1 && tapping_.narrationDone()) {
        tapping_.handFinished();
        return;
    }
    host()->ClickHand(kHandTapMs, Handler(this, &TQFullTappDemo::HandClicked));
}

void TQFullTappDemo::HandClicked() {
    ++handTaps_;
    // Example: with Quota 5 the fifth click ends the tapping, whatever the narration is doing.
    if ((quota_ <= 0 && tapping_.narrationDone()) || (quota_ > 0 && handTaps_ >= quota_)) {
        tapping_.handFinished();
        return;
    }
    // Interval counts from the start of one tap to the next: Interval 1000 waits 700 ms after each
    // 300 ms tap, and under 300 the taps follow back to back.
    if (interval_ < kHandTapMs)
        HandArrived();
    else
        handTimer_.start(host()->scheduler(), interval_ - kHandTapMs, [this] { HandArrived(); });
}

void TQFullTappDemo::secondNarrationDone() {
    if (delay_ < 1)
        thirdNarration();
    else
        delayTimer_.start(host()->scheduler(), delay_, [this] { thirdNarration(); });
    // The clock jumps on so that only the last Delay of it runs out while the subject watches.
    if (duration_ >= 1) host()->SetClock(clockText_, clockPos_->rect(), (duration_ - delay_) / 1000, duration_ / 1000);
}

void TQFullTappDemo::thirdNarration() {
    delayTimer_.kill();
    PlayOrSkip(host(), soundFile3_, Handler(this, [this](QObject*) { tapping_.narrationFinished(); }));
}

void TQFullTappDemo::closing() {
    leaving_.start([this] { Finish(); });
    PlayOrSkip(host(), soundFile4_, Handler(this, [this](QObject*) { leaving_.narrationFinished(); }));
    host()->MoveHand(0, 100, Handler(this, [this](QObject*) {
        host()->HideHand();
        leaving_.handFinished();
    }));
}

void TQFullTappDemo::Stop() {
    // Restarting both joins with no action and killing both timers keeps a pending tap, narration
    // or hand glide from acting after the step has stopped.
    tapping_.start(nullptr);
    leaving_.start(nullptr);
    delayTimer_.kill();
    handTimer_.kill();
    if (host()) host()->HideHand();
    TQTappBase::Stop();
}
