/*
 * Keeps the control's window rectangle and its visibility, emitting changed() only when either
 * really changes; a hit needs the control visible and enabled.
 */
#include "paintedcontrol.h"

void PaintedControl::setBounds(const QRect& bounds) {
    const QRect normal(bounds.left(), bounds.top(), qMax(0, bounds.width()), qMax(0, bounds.height()));
    if (normal == bounds_) return;
    bounds_ = normal;
    invalidate();
}

void PaintedControl::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    invalidate();
}

bool PaintedControl::hitTest(QPoint windowPoint) const {
    return visible_ && enabled_ && bounds_.contains(windowPoint);
}
