#include "progressband.h"

#include "gdicanvas.h"

#include <QPainter>

void TProgressBand::setMax(int v) {
    max_ = v;
    invalidate();
}

void TProgressBand::setPosition(int v) {
    position_ = v;
    invalidate();
}

void TProgressBand::paint(QPainter& painter) const {
    const int w = width();
    const int h = height();
    GdiCanvas canvas(painter);
    canvas.brush.color = colors::BtnFace;
    canvas.fillRect(0, 0, w, h);

    // Sunken frame: dark on the top and left, white on the right and bottom.
    canvas.pen.color = colors::DkShadow3D;
    canvas.moveTo(0, h - 2);
    canvas.lineTo(0, 0);
    canvas.lineTo(w - 2, 0);
    canvas.pen.color = colors::White;
    canvas.moveTo(w - 1, 1);
    canvas.lineTo(w - 1, h - 1);
    canvas.lineTo(1, h - 1);

    // A band without segments (Max <= 0) has nothing to divide, and a Position beyond Max
    // would paint over the frame.
    if (max_ <= 0) return;
    const int s = w - 3;
    const int filled = qMin(position_, max_);
    canvas.brush.color = colors::Highlight;
    for (int i = 0; i < filled; ++i)
        canvas.fillRect(i * s / max_ + 2, 2, (i + 1) * s / max_ + 1, h - 2);
}
