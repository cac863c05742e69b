/*
 * Handles answers to a practice question built on the multiple-choice step. Answered takes one
 * answer through TakeAnswer and, when the button's tag equals Correct, finishes through
 * AfterCorrect. Otherwise it shows WrongMessage, if set, before OfferAnswer. OfferAnswer places
 * the answer buttons with an empty Handler and adds "Show Answer" after them. RevealAnswer then
 * leaves only the correct button and a "Continue" that finishes.
 */
#include "mexample.h"

#include "engine/buttonrow.h"
#include "engine/sender.h"

void TQMExample::Answered(QObject* sender) {
    if (!TakeAnswer()) return;
    if (senderTag(sender) == correct_) {
        FinishThrough(afterCorrect_);
        return;
    }
    // QPointer reads null once the flash object is deleted, so a removed message falls back to
    // offering the answer at once.
    if (TQFlash* message = wrongMessage_)
        message->Show(host(), ThisRun([this] { OfferAnswer(); }));
    else
        OfferAnswer();
}

PercentRect TQMExample::extraButtonRect() const {
    // The font's own default stands in for a size of 0 or less, so the button never
    // shrinks to nothing.
    const int half = buttonFontSize() > 0 ? buttonFontSize() : 12;
    // A font of 10 gives {40, 85, 60, 95}; a font of 0 uses 12 and gives {38, 85, 62, 95}.
    return {50 - half, 85, 50 + half, 95};
}

void TQMExample::OfferAnswer() {
    host()->HideButtons();
    PlaceButtons(Handler());
    // Index buttonCount() is one past the last answer button, so the extra button covers none of
    // them.
    host()->SetButton(buttonCount(), QStringLiteral("Show Answer"), extraButtonRect(), Handler(this, &TQMExample::RevealAnswer),
                      buttonFontSize(), colors::Black);
}

void TQMExample::RevealAnswer() {
    host()->HideButtons();
    const int n = buttonCount();
    // A Correct outside 0..n-1 shows no answer button, only "Continue".
    if (correct_ >= 0 && correct_ < n)
        host()->SetButton(correct_, buttonCaptions()[correct_], buttonrow::evenBand(n, correct_), Handler(), buttonFontSize(), colors::Black);
    host()->SetButton(n, QStringLiteral("Continue"), extraButtonRect(), Handler(this, [this](QObject*) { Finish(); }), buttonFontSize(),
                      colors::Black);
}
