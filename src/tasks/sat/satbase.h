#pragma once
// Switching of attention: labelled circles scattered over the screen are touched in order
// (1 to 25, or 1, A, 2, B ... 13), each correct touch joining the next circle to the trail.
// The base holds the circles, one line of Sequence each: label, x, y (percent of the window),
// separated by commas.

#include "engine/frame.h"

#include <QStringList>

class TQSATbase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList Sequence MEMBER sequence_)
public:
    explicit TQSATbase(QObject* owner = nullptr) : TQFrame(owner) {}

protected:
    // Lays the circles of Sequence on the window's trail and shows it. A line with fewer than
    // two commas is no circle. The trail takes touches only when `onCompleted` is given.
    // Returns the number of circles laid.
    int BuildTrail(Handler onError, Handler onLink, Handler onCompleted);

    QStringList sequence_;
};
