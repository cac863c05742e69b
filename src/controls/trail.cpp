/*
 * Holds a list of labelled circles and a count, linked_, of how many circles from the first the
 * subject has joined. A touch on the next circle in order advances the count through LinkNext(). A
 * wrong touch goes to OnError or, when none is set, to defaultBeep(). paint() fills linked circles
 * yellow and draws the red path through them.
 */
#include "trail.h"

#include "gdicanvas.h"

#include <QPainter>
#include <QtDebug>

TTrail::TTrail(QObject* owner) : PaintedControl(owner) {
    // A fresh trail holds four circles labelled 1 to 4; ClearCircles() removes them and resets the
    // linked count.
    circles_ = {{QStringLiteral("1"), 100, 100},
                {QStringLiteral("2"), 50, 100},
                {QStringLiteral("3"), 50, 50},
                {QStringLiteral("4"), 100, 50}};
}

void TTrail::setRadius(int v) {
    radius_ = v;
    invalidate();
}

void TTrail::setBoundary(int v) {
    boundary_ = v;
    invalidate();
}

void TTrail::setFont(const Font& f) {
    font_ = f;
    invalidate();
}

bool TTrail::AddCircle(const QString& label, int x, int y) {
    if (circles_.size() >= kMaxCircles) {
        qWarning("TTrail: circle \"%s\" not added, the board already holds %d circles",
                 qPrintable(label), kMaxCircles);
        return false;
    }
    // Adding a circle does not call invalidate().
    circles_.append({label, x, y});
    return true;
}

void TTrail::ClearCircles() {
    circles_.clear();
    linked_ = 0;
    invalidate();
}

void TTrail::LinkNext() {
    if (linked_ >= circles_.size()) return;
    ++linked_;
    invalidate();
    // On the final circle, OnCompleted runs before OnLink.
    if (linked_ == circles_.size()) OnCompleted(this);
    OnLink(this);
}

int TTrail::CircleX(int i) const { return i >= 0 && i < circles_.size() ? circles_[i].x : 0; }

int TTrail::CircleY(int i) const { return i >= 0 && i < circles_.size() ? circles_[i].y : 0; }

QString TTrail::circleLabel(int i) const { return i >= 0 && i < circles_.size() ? circles_[i].label : QString(); }

void TTrail::mouseDown(QPoint local) {
    // Ties keep the lower index. With no circles, nearest stays -1 and the touch counts as an
    // error.
    qint64 best = 100000000;
    int nearest = -1;
    for (int i = 0; i < circles_.size(); ++i) {
        const qint64 dx = circles_[i].x - local.x();
        const qint64 dy = circles_[i].y - local.y();
        const qint64 d2 = dx * dx + dy * dy;
        if (d2 < best) {
            best = d2;
            nearest = i;
        }
    }
    // Farther than one and a half radii from every centre, or not the next circle in order.
    if (best >= 2.25 * radius_ * radius_ || nearest != linked_) {
        if (OnError)
            OnError(this);
        else
            Q_EMIT defaultBeep();
        return;
    }
    LinkNext();
}

void TTrail::paint(QPainter& painter) const {
    GdiCanvas canvas(painter);
    Font font = font_;
    font.height = scaledTextPixels(font_.pixelHeight());
    canvas.setFont(font);
    canvas.pen.width = boundary_;
    canvas.pen.color = colors::Black;
    for (int i = 0; i < circles_.size(); ++i) {
        const Circle& c = circles_[i];
        canvas.brush.color = i < linked_ ? colors::Yellow : colors::White;
        canvas.ellipse(c.x - radius_, c.y - radius_, c.x + radius_, c.y + radius_);
        canvas.textOut(c.x - canvas.textWidth(c.label) / 2, c.y - canvas.textHeight(c.label) / 2, c.label);
    }
    if (circles_.isEmpty()) return;
    canvas.pen.width = 1;
    canvas.pen.color = colors::Red;
    canvas.moveTo(circles_[0].x, circles_[0].y);
    // The path runs through the centres of circles 0 to linked_ - 1 only.
    for (int i = 1; i < linked_; ++i) canvas.lineTo(circles_[i].x, circles_[i].y);
}
