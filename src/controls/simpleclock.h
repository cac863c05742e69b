#pragma once
// TSimpleClock is the sector clock of the timed tests: a round dial in sixtieths of a turn
// whose silver sector shows the time allowed (Max) and whose black sector grows with the time
// used (Position), with a caption and a red arrow at the end of the allowed time.

#include "paintedcontrol.h"

#include "engine/font.h"

#include <QRect>
#include <QString>

class GdiCanvas;

class TSimpleClock : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(int Position READ position WRITE setPosition)
public:
    explicit TSimpleClock(QObject* owner = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& v);
    int max() const { return max_; }
    void setMax(int v);
    int position() const { return position_; }
    // Ticks come once a second: a visible clock redraws only its dial (dialChanged()), the
    // caption and arrow stay as drawn.
    void setPosition(int v);

    // The pixels the dial covers, outline included, in control coordinates. The dial's
    // diameter is the shorter side less 64 pixels, which leave room for caption and arrow.
    QRect dialRect() const;

    // Where the caption is drawn, in control coordinates, with text `textScale` times the
    // battery's size.
    QRect captionRect(double textScale = 1.0) const;
    Font captionFont(double textScale = 1.0) const;

    void paint(QPainter& painter) const override;
    // Draws the dial alone, over a painted clock.
    void paintDial(QPainter& painter) const;

Q_SIGNALS:
    // Position moved on a visible clock: redraw dialRect() with paintDial().
    void dialChanged();

private:
    int diameter(double textScale) const;
    void drawDial(GdiCanvas& canvas) const;

    QString caption_;
    int max_ = -1;
    int position_ = 0;
    // The clock takes the test window's font, recoloured black and set to Arial.
    Font font_;
};
