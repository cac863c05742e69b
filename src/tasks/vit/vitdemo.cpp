/*
 * Shows one example item with buttons that look live. Once the opening narration ends, the hand
 * clicks the right button while the second narration plays. join_ holds Finish until both report.
 */
#include "vitdemo.h"

void TQVITdemo::DoRun() {
    TQFrame::DoRun();  // the opening narration ends in SoundDone
    join_.start(nullptr);
    ShowWord(example_);
    ShowButtons(Handler(this, [](QObject*) {}));  // the buttons look ready, but do nothing
    if (soundFile().isEmpty()) SoundDone();
}

void TQVITdemo::SoundDone() {
    if (!isRunning()) return;
    host()->ShowHand(100, 100);
    join_.start([this] { Finish(); });
    PlayOrSkip(host(), soundFile2_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
    // With CorrectAnswer Color, "blue-yellow" sends the hand to blue, button 3.
    const QPoint target = buttonPoint(rightIndex(current(), correctAnswer_));
    host()->MoveHand(target.x(), target.y(), Handler(this, [this](QObject*) {
        host()->ClickHand(200, Handler(this, [this](QObject*) {
            host()->MoveHand(0, 100, Handler(this, [this](QObject*) {
                host()->HideHand();
                join_.handFinished();
            }));
        }));
    }));
}

void TQVITdemo::Stop() {
    join_.start(nullptr);
    TQVITbase::Stop();
    if (host()) host()->HideHand();
}
