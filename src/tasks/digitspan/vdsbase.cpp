/*
 * Shares the presentation and the keypad of the digit span steps. PresentSequence stores the
 * digits and a continuation, then a repeating timer steps through them, one digit per tick on a
 * freshly drawn white card. One tick after the last digit, the timer is stopped and the
 * continuation runs once.
 */
#include "vdsbase.h"

#include "engine/keypad.h"
#include "engine/sender.h"

TQVDSbase::TQVDSbase(QObject* owner)
    : TQFrame(owner), keypadPos_(new TPersRect(30, 35, 70, 75, this)), digitPos_(new TPersRect(40, 5, 60, 35, this)) {}

void TQVDSbase::ShowKeypad() {
    // Each key's first argument is its digit, and the handler passes senderTag of the pressed key
    // to KeyPressed.
    for (int digit = 1; digit <= 9; ++digit)
        host()->SetButton(digit, QString::number(digit), keypad::keyRect(keypadPos_->rect(), digit),
                          Handler(this, [this](QObject* sender) { KeyPressed(senderTag(sender)); }), 0, colors::Black);
}

void TQVDSbase::PresentSequence(const QString& sequence, std::function<void()> then) {
    presented_ = sequence;
    position_ = 1;
    afterPresentation_ = std::move(then);
    // The first tick is called at once; for "482" with Interval 1000 the digits appear at 0, 1000
    // and 2000 ms and the continuation runs at 3000 ms.
    presentation_.start(host()->scheduler(), interval_, [this] { presentationTick(); }, true);
    presentationTick();
}

void TQVDSbase::presentationTick() {
    if (position_ > presented_.size()) {
        presentation_.kill();
        if (auto then = std::move(afterPresentation_)) {
            // The member is cleared before the call, so a continuation that starts a new
            // presentation keeps the continuation it sets.
            afterPresentation_ = nullptr;
            then();
        }
        return;
    }
    // Redrawing the card blanks the previous digit before the next is shown.
    host()->SetWhiteCard(digitPos_->rect(), colors::White);
    host()->ShowDigit(0, presented_.mid(position_ - 1, 1), digitPos_->rect(), Handler(), colors::WindowText);
    ++position_;
}

void TQVDSbase::Stop() {
    presentation_.kill();
    afterPresentation_ = nullptr;
    TQFrame::Stop();
}
