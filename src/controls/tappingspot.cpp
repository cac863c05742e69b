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

void TTappingSpot::paint(QPainter& painter) const {
    const int w = width();
    const int h = height();
    // The disc fills the largest centred square.
    int left, top, right, bottom;
    if (h < w) {
        left = (w - h) / 2;
        top = 0;
        right = (w + h) / 2;
        bottom = h - 1;
    } else {
        left = 0;
        top = (h - w) / 2;
        right = w - 1;
        bottom = (w + h) / 2;
    }
    GdiCanvas canvas(painter);
    canvas.pen.visible = false;
    canvas.brush.color = color_;
    canvas.ellipse(left, top, right, bottom);
    canvas.pen.visible = true;
    if (border_) {
        canvas.brush.visible = false;
        canvas.ellipse(left + 2, top + 2, right - 2, bottom - 2);
    }
}
