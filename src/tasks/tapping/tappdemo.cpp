#include "tappdemo.h"

namespace {
// The first tap comes this long after the hand reaches the circle, and the hand leaves this
// long after the last one.
constexpr int kSettleMs = 800;
}

void TQTappDemo::DoRun() {
    TQFrame::DoRun();
    ShowSpot(Handler());
    host()->ShowHand(110, 110);
    begun_ = false;
    // With nothing to wait for, the hand starts at once.
    if (!waitTillSoundStops_ || soundFile().isEmpty()) begin();
}

void TQTappDemo::SoundDone() {
    if (isRunning() && waitTillSoundStops_) begin();
}

void TQTappDemo::begin() {
    if (begun_) return;
    begun_ = true;
    if (duration_ > 0) endTimer_.start(host()->scheduler(), duration_, [this] { end(); });
    if (initialDelay_ < 1)
        moveToSpot();
    else
        clickTimer_.start(host()->scheduler(), initialDelay_, [this] { moveToSpot(); });
}

void TQTappDemo::moveToSpot() {
    clickTimer_.kill();
    const QPoint centre = SpotCentre();
    host()->MoveHand(centre.x(), centre.y(), Handler(this, &TQTappDemo::arrived));
}

void TQTappDemo::arrived() {
    handTaps_ = 0;
    clickTimer_.start(host()->scheduler(), kSettleMs, [this] { clickTick(); }, true);
}

void TQTappDemo::clickTick() {
    if (handTaps_ == 0) clickTimer_.start(host()->scheduler(), timeBetweenClicks_, [this] { clickTick(); }, true);
    ++handTaps_;
    host()->ClickHand(clickDuration_, Handler());
    if (clickQuota_ >= 1 && handTaps_ >= clickQuota_) {
        clickTimer_.kill();
        // The end timer, when running, decides when the hand leaves.
        if (!endTimer_.running()) clickTimer_.start(host()->scheduler(), kSettleMs, [this] { end(); });
    }
}

void TQTappDemo::end() {
    clickTimer_.kill();
    endTimer_.kill();
    host()->MoveHand(0, 100, Handler(this, [this](QObject*) {
        host()->HideHand();
        Finish();
    }));
}

void TQTappDemo::Stop() {
    clickTimer_.kill();
    endTimer_.kill();
    if (host()) host()->HideHand();
    TQTappBase::Stop();
}
