#pragma once
// TTappingSpot is a round touch target: a disc in its Color, optionally ringed, that passes the
// subject's presses and releases on to the handlers the tests give it.

#include "paintedcontrol.h"

#include <QRect>

#include "engine/color.h"
#include "engine/handler.h"

class TTappingSpot : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(Color Color READ color WRITE setColor)
    Q_PROPERTY(bool Border READ border WRITE setBorder)
public:
    explicit TTappingSpot(QObject* owner = nullptr) : PaintedControl(owner) {}

    ::Color color() const { return color_; }
    void setColor(::Color c);
    bool border() const { return border_; }
    void setBorder(bool b);

    // Touch input, in control pixels; each calls its handler with the spot as sender.
    void mouseDown(QPoint local);
    void mouseUp(QPoint local);
    void mouseMove(QPoint local);
    void click();
    void dblClick();
    // Where the last press, release or move landed.
    QPoint lastMousePoint() const { return lastMouse_; }

    // The disc's box (left, top, right, bottom as the ellipse takes them), in control coordinates.
    QRect discRect() const;
    void paint(QPainter& painter) const override;

    Handler OnMouseDown;
    Handler OnMouseUp;
    Handler OnMouseMove;
    Handler OnClick;
    Handler OnDblClick;

private:
    ::Color color_ = colors::Red;
    bool border_ = false;
    QPoint lastMouse_;
};
