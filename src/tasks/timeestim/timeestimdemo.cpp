/*
 * Shows the narrated demonstration. After the opening narration the spot is lit for Duration. Then
 * the hand presses the right key while the second narration plays. join_ is started with the
 * step's Finish only at that point; DoRun and Stop start it with nothing to do.
 */
#include "timeestimdemo.h"

#include <algorithm>

void TQTimeEstimDemo::DoRun() {
    TQFrame::DoRun();  // the opening narration ends in SoundDone
    timer_.kill();
    join_.start(nullptr);
    ShowKeypad(Handler());
    SetSpot(false);
    if (soundFile().isEmpty()) SoundDone();
}

void TQTimeEstimDemo::SoundDone() {
    if (!isRunning()) return;
    SetSpot(true);
    // A negative Duration lights the spot for no time at all.
    timer_.start(host()->scheduler(), std::max(0, duration_), [this] { spotOff(); });
}

void TQTimeEstimDemo::spotOff() {
    timer_.kill();
    SetSpot(false);
    ShowKeypad(Handler(this, [](QObject*) {}));  // the buttons look ready, but do nothing
    join_.start([this] { Finish(); });
    host()->ShowHand(100, 100);
    // A Duration of 2500 rounds to 3 seconds, so the hand presses the middle of the third key.
    const QPoint key = keyPoint(secondsFor(duration_));
    host()->MoveHand(key.x(), key.y(), Handler(this, [this](QObject*) {
        host()->ClickHand(500, Handler(this, [this](QObject*) {
            host()->MoveHand(0, 100, Handler(this, [this](QObject*) {
                host()->HideHand();
                join_.handFinished();
            }));
        }));
    }));
    PlayOrSkip(host(), soundFile2_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
}

void TQTimeEstimDemo::Stop() {
    timer_.kill();
    join_.start(nullptr);
    TQTimeEstimBase::Stop();
    // The hand is hidden after the base Stop, and only when a host is still present.
    if (host()) host()->HideHand();
}
