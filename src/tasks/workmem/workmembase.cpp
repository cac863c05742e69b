/*
 * Steps through a letter sequence with one timer that alternates ShowLetter (letter on for
 * Duration) and LetterOff (blank for Interval). Both share the 1-based position_ and three
 * continuations, which StopLetters clears. nextIsTarget and the spot helpers read the same
 * position and rects.
 */
#include "workmembase.h"

TQWorkMemBase::TQWorkMemBase(QObject* owner)
    : TQFrame(owner), letterPos_(new TPersRect(45, 20, 55, 30, this)), tappingSpotPos_(new TPersRect(40, 60, 60, 90, this)) {}

void TQWorkMemBase::PresentLetters(const QString& sequence, Continuation onTarget, Continuation onLetter,
                                   Continuation onEnd) {
    // Starting again from the first letter. An empty sequence ends at once, calling onEnd before
    // PresentLetters returns.
    position_ = 1;
    shown_ = sequence;
    onTarget_ = std::move(onTarget);
    onLetter_ = std::move(onLetter);
    onEnd_ = std::move(onEnd);
    ShowLetter();
}

void TQWorkMemBase::ShowLetter() {
    letterTimer_.kill();
    if (position_ > shown_.size()) {
        if (onEnd_) onEnd_();
        return;
    }
    host()->ShowDigit(0, shown_.mid(position_ - 1, 1), letterPos_->rect(), Handler(), colors::Black);
    letterTimer_.start(host()->scheduler(), duration_, [this] { LetterOff(); });
    if (onLetter_) onLetter_();
    // A target equals the letter before it: in "ABB" at position 3, at(2) equals at(1), so
    // onTarget runs just after onLetter.
    if (onTarget_ && position_ > 1 && shown_.at(position_ - 1) == shown_.at(position_ - 2)) onTarget_();
}

void TQWorkMemBase::LetterOff() {
    letterTimer_.kill();
    host()->ShowDigit(0, QString(), letterPos_->rect(), Handler(), colors::Black);
    ++position_;
    // Each letter takes Duration plus Interval, 2800 ms by default. After the last letter the
    // timer is not restarted and onEnd runs.
    if (position_ <= shown_.size())
        letterTimer_.start(host()->scheduler(), interval_, [this] { ShowLetter(); });
    else if (onEnd_)
        onEnd_();
}

void TQWorkMemBase::StopLetters() {
    letterTimer_.kill();
    onLetter_ = onTarget_ = onEnd_ = nullptr;
}

bool TQWorkMemBase::nextIsTarget() const {
    return position_ >= 1 && position_ < shown_.size() && shown_.at(position_) == shown_.at(position_ - 1);
}

void TQWorkMemBase::ShowSpot(Handler onTap) { host()->SetTappingSpot(tappingSpotPos_->rect(), std::move(onTap), tappingSpotColor_); }

QPoint TQWorkMemBase::spotCentre() const {
    const TPersRect* r = tappingSpotPos_;
    return QPoint(r->left() + r->width() / 2, r->top() + r->height() / 2);
}

void TQWorkMemBase::Stop() {
    StopLetters();
    TQFrame::Stop();
}
