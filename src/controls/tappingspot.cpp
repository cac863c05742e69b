/*
 * Draws a disc in the largest centred square of the control and forwards touches to the Handler
 * members. It stores the local point before each call, so a handler can read it from
 * lastMousePoint(). Color and Border redraw only when their value actually changes.
 */
#include "tappingspot.h"

#include "gdicanvas.h"

#include <QPainter>

void TTappingSpot::setColor(::Color c) {
    if (c == color_) return;
    color_ = c;
    invalidate();
}

void TTappingSpot::setBorder(bool b) {
    if (b == border_) return;
    border_ = b;
    invalidate();
}

void TTappingSpot::mouseDown(QPoint local) {
    lastMouse_ = local;
    OnMouseDown(this);
}

void TTappingSpot::mouseUp(QPoint local) {
    lastMouse_ = local;
    OnMouseUp(this);
}

void TTappingSpot::mouseMove(QPoint local) {
    lastMouse_ = local;
    OnMouseMove(this);
}

void TTappingSpot::click() { OnClick(this); }

void TTappingSpot::dblClick() { OnDblClick(this); }

QRect TTappingSpot::discRect() const {
    const int w = width();
    const int h = height();
    // The disc fills the largest centred square.
    if (h < w) return QRect(QPoint((w - h) / 2, 0), QPoint((w + h) / 2, h - 1));
    return QRect(QPoint(0, (h - w) / 2), QPoint(w - 1, (w + h) / 2));
}

void TTappingSpot::paint(QPainter& painter) const {
    const QRect disc = discRect();
    const int left = disc.left(), top = disc.top(), right = disc.right(), bottom = disc.bottom();
    GdiCanvas canvas(painter);
    canvas.pen.visible = false;
    canvas.brush.color = color_;
    canvas.ellipse(left, top, right, bottom);
    canvas.pen.visible = true;
    if (border_) {
        canvas.brush.visible = false;
        // The ring is drawn two pixels inside the disc with the brush off, so only its outline
        // shows.
        canvas.ellipse(left + 2, top + 2, right - 2, bottom - 2);
    }
}
