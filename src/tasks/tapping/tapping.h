#pragma once
// The traffic-light speed test: the light goes red, amber, then green a second apart, and
// the subject taps as fast as possible from green for Duration. Written: the tap count.

#include "engine/steptimer.h"
#include "tappbase.h"

class TQTapping : public TQTappBase {
    Q_OBJECT
    Q_PROPERTY(TPersRect* LightsPos READ lightsPos)
public:
    explicit TQTapping(QObject* owner = nullptr)
        : TQTappBase(owner), lightsPos_(new TPersRect(75, 10, 95, 50, this)) {}

    void DoRun() override;
    void Stop() override;

    TPersRect* lightsPos() const { return lightsPos_; }

private:
    void Tick();
    void Tapped();

    TPersRect* lightsPos_;
    int phase_ = 0;
    int tapCount_ = 0;
    StepTimer timer_;
};
