#pragma once
// TTrail is the circle-linking board of the switching-of-attention test: numbered and lettered
// circles that the subject links in order by touching each next one. A touch near the next
// circle links it (yellow fill, red line from the previous one); any other touch is an error.

#include "paintedcontrol.h"

#include "engine/font.h"
#include "engine/handler.h"

#include <QString>
#include <QVector>

class TTrail : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(int Radius READ radius WRITE setRadius)
    Q_PROPERTY(int Boundary READ boundary WRITE setBoundary)
    Q_PROPERTY(Font Font READ font WRITE setFont)
public:
    static constexpr int kMaxCircles = 50;

    explicit TTrail(QObject* owner = nullptr);

    int radius() const { return radius_; }
    void setRadius(int v);
    int boundary() const { return boundary_; }
    void setBoundary(int v);
    const Font& font() const { return font_; }
    void setFont(const Font& f);

    // Appends a circle centred at (x, y) in control pixels. A full board refuses the circle
    // and returns false.
    bool AddCircle(const QString& label, int x, int y);
    void ClearCircles();
    // One more circle counts as linked; linking the last one calls OnCompleted, and every link
    // then calls OnLink. Nothing happens once every circle is linked.
    void LinkNext();
    // Centre of circle i, or 0 for an index outside the board.
    int CircleX(int i) const;
    int CircleY(int i) const;
    int circleCount() const { return circles_.size(); }
    int linkedCount() const { return linked_; }
    QString circleLabel(int i) const;

    // A finger down at a point in control pixels.
    void mouseDown(QPoint local);

    void paint(QPainter& painter) const override;

    Handler OnCompleted;
    Handler OnError;
    Handler OnLink;

Q_SIGNALS:
    // A wrong touch with no OnError handler: the window sounds the default beep.
    void defaultBeep();

private:
    struct Circle {
        QString label;
        int x = 0;
        int y = 0;
    };

    QVector<Circle> circles_;
    int linked_ = 0;
    int radius_ = 20;
    int boundary_ = 2;
    Font font_;
};
