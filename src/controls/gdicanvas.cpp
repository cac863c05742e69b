#include "gdicanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// With antialiasing off, Qt fills the pixels whose centres lie inside a shape and strokes
// outlines through pixel centres at integer coordinates; a shape one pixel smaller than the
// classic (left, top, right, bottom) box therefore reproduces the classic pixels both with
// and without an outline.
QRectF shapeBox(int left, int top, int right, int bottom) {
    return QRectF(left, top, right - left - 1, bottom - top - 1);
}

// Angle in degrees (counter-clockwise on screen, 0 at three o'clock) of the ellipse point
// that lies on the ray from the centre of the box (left, top, right, bottom) through (x, y),
// as Qt's arc parameter.
double arcAngle(int left, int top, int right, int bottom, int x, int y) {
    const double a = (right - left) / 2.0;
    const double b = (bottom - top) / 2.0;
    const double dx = x - (left + right) / 2.0;
    const double dy = (top + bottom) / 2.0 - y;
    if (a == 0 || b == 0) return 0;
    return std::atan2(dy / b, dx / a) * 180.0 / M_PI;
}

}  // namespace

int truncRound(double v) { return static_cast<int>(std::trunc(v + 0.5)); }

GdiCanvas::GdiCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    setFont(Font());
}

void GdiCanvas::setFont(const Font& font) {
    font_ = font.toQFont();
    fontColor_ = font.color;
}

void GdiCanvas::setFontName(const QString& name) { font_.setFamily(name); }

void GdiCanvas::applyPenAndBrush() {
    if (pen.visible) {
        const bool wide = pen.width > 1;
        QPen p(pen.color.toQColor(), wide ? pen.width : 0);
        p.setCapStyle(wide ? Qt::RoundCap : Qt::FlatCap);
        p.setJoinStyle(Qt::RoundJoin);
        painter_.setPen(p);
    } else {
        painter_.setPen(Qt::NoPen);
    }
    painter_.setBrush(brush.visible ? QBrush(brush.color.toQColor()) : QBrush(Qt::NoBrush));
}

void GdiCanvas::rectangle(int left, int top, int right, int bottom) {
    applyPenAndBrush();
    painter_.drawRect(shapeBox(left, top, right, bottom));
}

void GdiCanvas::ellipse(int left, int top, int right, int bottom) {
    applyPenAndBrush();
    painter_.drawEllipse(shapeBox(left, top, right, bottom));
}

void GdiCanvas::roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
    applyPenAndBrush();
    painter_.drawRoundedRect(shapeBox(left, top, right, bottom), cornerWidth / 2.0, cornerHeight / 2.0);
}

void GdiCanvas::pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    applyPenAndBrush();
    const QRectF box = shapeBox(left, top, right, bottom);
    const double start = arcAngle(left, top, right, bottom, x1, y1);
    double sweep = arcAngle(left, top, right, bottom, x2, y2) - start;
    while (sweep <= 0) sweep += 360.0;
    QPainterPath path;
    path.moveTo(box.center());
    path.arcTo(box, start, sweep);
    path.closeSubpath();
    painter_.drawPath(path);
}

void GdiCanvas::fillRect(int left, int top, int right, int bottom) {
    if (!brush.visible || right <= left || bottom <= top) return;
    painter_.fillRect(QRect(left, top, right - left, bottom - top), brush.color.toQColor());
}

void GdiCanvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    if (pen.visible && to != position_) {
        applyPenAndBrush();
        painter_.drawLine(position_, to);
    }
    position_ = to;
}

void GdiCanvas::textOut(int x, int y, const QString& text) {
    const QFontMetrics metrics(font_);
    if (brush.visible)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                          brush.color.toQColor());
    painter_.setFont(font_);
    painter_.setPen(fontColor_.toQColor());
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
}

int GdiCanvas::textWidth(const QString& text) const { return QFontMetrics(font_).horizontalAdvance(text); }

int GdiCanvas::textHeight(const QString&) const { return QFontMetrics(font_).height(); }
