#pragma once
// TProgressBand is the segmented band that shows the battery's overall progress: Max segments
// in a sunken frame, the first Position of them filled in the highlight colour.

#include "paintedcontrol.h"

class TProgressBand : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(int Position READ position WRITE setPosition)
public:
    explicit TProgressBand(QObject* owner = nullptr) : PaintedControl(owner) {}

    int max() const { return max_; }
    void setMax(int v);
    int position() const { return position_; }
    void setPosition(int v);

    void paint(QPainter& painter) const override;

private:
    int max_ = 0;
    int position_ = 0;
};
