#pragma once
// Finger tapping: the subject taps a grey circle with one finger, as fast as possible for a
// fixed time or a fixed number of times at a steady rhythm. The base holds what the speed
// tests and the hand demonstrations share: the circle and the length of the tapping period.

#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"

class TQTappBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(int Duration MEMBER duration_)
    Q_PROPERTY(TPersRect* TappingSpotPos READ tappingSpotPos)
    Q_PROPERTY(Color TappingSpotColor MEMBER tappingSpotColor_)
public:
    explicit TQTappBase(QObject* owner = nullptr)
        : TQFrame(owner), tappingSpotPos_(new TPersRect(40, 35, 60, 65, this)) {}

    TPersRect* tappingSpotPos() const { return tappingSpotPos_; }

protected:
    // The circle, taking taps through `onTap` (none: shown but inert).
    void ShowSpot(Handler onTap) { host()->SetTappingSpot(tappingSpotPos_->rect(), std::move(onTap), tappingSpotColor_); }
    // The circle's centre, in percent of the window.
    QPoint SpotCentre() const;

    int duration_ = 30000;

private:
    TPersRect* tappingSpotPos_;
    Color tappingSpotColor_ = colors::Gray;
};
