/*
 * Places the spot and the twelve-key row in percent coordinates; keyRect serves both drawing and
 * demonstration presses.
 */
#include "timeestimbase.h"

TQTimeEstimBase::TQTimeEstimBase(QObject* owner)
    : TQFrame(owner), keypadPos_(new TPersRect(5, 60, 95, 70, this)), spotPos_(new TPersRect(45, 20, 55, 30, this)) {}

PercentRect TQTimeEstimBase::keyRect(int index) const {
    // Whole-percent keys; what the row does not divide evenly is shared out on both sides.
    const PercentRect& r = keypadPos_->rect();
    // With the default row 5..95, the width is 90 and keys are 7 wide; the leftover 6 makes left
    // 8, so key 0 spans 8–14 and key 11 spans 85–91.
    const int width = r.Right - r.Left, w = width / kKeys, left = r.Left + (width % kKeys + 1) / 2;
    return {index * w + left, r.Top, (index + 1) * w + left - 1, r.Bottom};
}

QPoint TQTimeEstimBase::keyPoint(int seconds) const {
    const PercentRect key = keyRect(seconds - 1);
    return QPoint((key.Left + key.Right) / 2, (key.Top + key.Bottom) / 2);
}

void TQTimeEstimBase::ShowKeypad(Handler onClick) {
    for (int i = 0; i < kKeys; ++i) host()->SetButton(i, QString::number(i + 1), keyRect(i), onClick, -1, colors::Black);
}

void TQTimeEstimBase::SetSpot(bool lit) { host()->SetTappingSpot(spotPos_->rect(), Handler(), lit ? onColor_ : offColor_); }
