/*
 * Runs one question with an optional time limit. DoRun starts the limit, places the buttons,
 * starts the response clock and then opens the gate. Answered and TimedOut both go through
 * TakeAnswer, so whichever comes first wins and the other is ignored.
 */
#include "mchoice.h"

#include "engine/buttonrow.h"
#include "engine/sender.h"

void TQMChoice::DoRun() {
    TQFrame::DoRun();
    timer_.kill();
    // A Timeout of 0 or less sets no limit.
    if (timeout_ > 0) timer_.start(host()->scheduler(), timeout_, [this] { TimedOut(); });
    PlaceButtons(Handler(this, &TQMChoice::Answered));
    clock_.start(host());
    // The gate opens last, after the clock has started, so no press is taken before timing begins.
    gate_.open();
}

void TQMChoice::PlaceButtons(Handler onPress) {
    const int n = buttonCount();
    for (int i = 0; i < n; ++i)
        host()->SetButton(i, buttonCaptions_[i], buttonrow::evenBand(n, i), onPress, buttonFontSize_, colors::Black);
}

bool TQMChoice::TakeAnswer() {
    if (!gate_.take()) return false;
    EndTimeLimit();
    return true;
}

void TQMChoice::EndTimeLimit() {
    // Playback is stopped only while a limit is still running; with no limit set, an answer leaves
    // any sound playing.
    if (!timer_.running()) return;
    timer_.kill();
    host()->StopPlay();
}

void TQMChoice::Answered(QObject* sender) {
    if (!TakeAnswer()) return;
    host()->WriteResult(QStringLiteral("Choice"), QString::number(senderTag(sender)));
    host()->WriteResult(QStringLiteral("ResponseTime"), QString::number(responseMs()));
    Finish();
}

void TQMChoice::TimedOut() {
    if (!TakeAnswer()) return;
    FinishThrough(afterTimeout_);
}

void TQMChoice::Stop() {
    timer_.kill();
    gate_.close();
    TQFrame::Stop();
}
