#include "maldemo.h"

void TQMalDemo::DoRun() {
    TQFrame::DoRun();  // the opening narration ends in SoundDone
    ShowCardOne(example_);
    if (soundFile().isEmpty()) SoundDone();
}

void TQMalDemo::SoundDone() {
    host()->ClearScreen();
    PlayOrSkip(host(), soundFile2_, ThisRun([this] { showCardTwo(); }));
}

void TQMalDemo::showCardTwo() {
    ShowCardTwo(example_, Handler());
    join_.start([this] { PlayOrSkip(host(), soundFile4_, ThisRun([this] { Finish(); })); });
    PlayOrSkip(host(), soundFile3_, ThisRun([this] { join_.narrationFinished(); }));
    // The hand taps the top-right digit, which the example puts on the first card too.
    const PercentRect c = cardTwoPos()->rect();
    host()->ShowHand(100, 100);
    host()->MoveHand((c.Left + 5 * c.Right) / 6, (5 * c.Top + c.Bottom) / 6, ThisRun([this] {
        host()->ClickHand(300, ThisRun([this] {
            host()->MoveHand(0, 100, ThisRun([this] {
                host()->HideHand();
                join_.handFinished();
            }));
        }));
    }));
}

void TQMalDemo::Stop() {
    join_.start(nullptr);
    if (host()) host()->HideHand();
    TQMalBase::Stop();
}
