/*
 * The circle's centre: each coordinate is the integer midpoint, so 40 and 60 give 50.
 */
#include "tappbase.h"

QPoint TQTappBase::SpotCentre() const {
    const PercentRect& r = tappingSpotPos_->rect();
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}
