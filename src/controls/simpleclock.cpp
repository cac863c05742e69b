#include "simpleclock.h"

#include "gdicanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {

constexpr double kTurn = 2 * M_PI / 60;  // one sixtieth of a turn, in radians

}  // namespace

TSimpleClock::TSimpleClock(QObject* owner) : PaintedControl(owner) {
    font_.name = QStringLiteral("Arial");
    font_.height = 16;
    font_.bold = true;
}

void TSimpleClock::setCaption(const QString& v) {
    caption_ = v;
    invalidate();
}

void TSimpleClock::setMax(int v) {
    max_ = v;
    invalidate();
}

void TSimpleClock::setPosition(int v) {
    position_ = v;
    if (!isVisible()) return;
    Q_EMIT dialChanged();
    invalidate();
}

int TSimpleClock::diameter(double textScale) const {
    // 32 pixels on each side are left for caption and arrow, more where the text is larger.
    return qMin(width(), height()) - qMax(64, int(64 * textScale + 0.5));
}

QRect TSimpleClock::dialRect() const {
    const int w = width();
    const int h = height();
    const int d = diameter(textScale());
    // The three-pixel outline reaches one pixel beyond the dial box on every side.
    return QRect(QPoint((w - d) / 2 - 1, (h - d) / 2 - 1), QPoint((w + d) / 2, (h + d) / 2));
}

void TSimpleClock::drawDial(GdiCanvas& canvas) const {
    const int w = width();
    const int h = height();
    const int d = diameter(textScale());
    const int left = (w - d) / 2;
    const int top = (h - d) / 2;
    const int right = (w + d) / 2;
    const int bottom = (h + d) / 2;

    canvas.pen.visible = false;
    canvas.brush.visible = true;
    canvas.brush.color = colors::White;
    canvas.ellipse(left, top, right, bottom);

    // A sector from twelve o'clock clockwise to `units` sixtieths: the pie runs
    // counter-clockwise from the end ray back to twelve o'clock.
    const auto sector = [&](int units) {
        const double a = units * kTurn;
        if (units >= 60)
            canvas.ellipse(left, top, right, bottom);
        else
            canvas.pie(left, top, right, bottom, truncRound(w / 2.0 + std::sin(a) * d),
                       truncRound(h / 2.0 - std::cos(a) * d), w / 2, 0);
    };
    canvas.brush.color = colors::Silver;
    sector(max_);
    canvas.brush.color = colors::Black;
    if (position_ >= 1) sector(position_);

    canvas.brush.visible = false;
    canvas.pen.visible = true;
    canvas.pen.color = colors::Black;
    canvas.pen.width = 3;
    canvas.ellipse(left, top, right, bottom);
}

void TSimpleClock::paintDial(QPainter& painter) const {
    GdiCanvas canvas(painter);
    drawDial(canvas);
}

Font TSimpleClock::captionFont(double textScale) const {
    // The clock takes the window's font, black and in Arial.
    Font font = font_;
    font.name = QStringLiteral("Arial");
    font.color = colors::Black;
    font.height = qMax(1, int(font_.pixelHeight() * textScale + 0.5));
    return font;
}

QRect TSimpleClock::captionRect(double textScale) const {
    const QFontMetrics metrics(captionFont(textScale).toQFont());
    const int w = width();
    const int h = height();
    const int d = diameter(textScale);
    const double a = max_ * kTurn;
    // The caption sits just outside the rim at the end of the silver sector.
    const int th = metrics.height();
    const int tw = metrics.horizontalAdvance(caption_);
    const int m = 15;
    return QRect(truncRound((w - tw) / 2 + std::sin(a) * ((d + tw) / 2 + m)),
                 truncRound((h - th) / 2 - std::cos(a) * ((d + th) / 2 + m)), tw, th);
}

void TSimpleClock::paint(QPainter& painter) const {
    GdiCanvas canvas(painter);
    drawDial(canvas);

    const int w = width();
    const int h = height();
    const int d = diameter(textScale());
    const double a = max_ * kTurn;

    canvas.setFont(captionFont(textScale()));
    canvas.pen.visible = true;
    canvas.pen.width = 1;
    canvas.pen.color = colors::Red;
    canvas.brush.visible = false;
    const QRect caption = captionRect(textScale());
    canvas.textOut(caption.left(), caption.top(), caption_);

    // The arrow points inward at the rim.
    const double r1 = d / 2.0 + 2;
    const double r2 = d / 2.0 + 15;
    const double s = std::sin(a);
    const double c = -std::cos(a);
    const int p1x = truncRound(w / 2.0 + r1 * s);
    const int p1y = truncRound(h / 2.0 + r1 * c);
    canvas.moveTo(truncRound(w / 2.0 + r2 * s), truncRound(h / 2.0 + r2 * c));
    canvas.lineTo(p1x, p1y);
    canvas.lineTo(truncRound(p1x + 7 * (s - c / 2)), truncRound(p1y + 7 * (c + s / 2)));
    canvas.moveTo(p1x, p1y);
    canvas.lineTo(truncRound(p1x + 7 * (s + c / 2)), truncRound(p1y + 7 * (c - s / 2)));
}
