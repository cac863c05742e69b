#pragma once
// The older tapping demonstration: the hand comes to the circle and taps it ClickQuota times
// at a set pace, then leaves; Duration, when set, ends it whatever the count.

#include "engine/steptimer.h"
#include "tappbase.h"

class TQTappDemo : public TQTappBase {
    Q_OBJECT
    Q_PROPERTY(bool WaitTillSoundStops MEMBER waitTillSoundStops_)
    Q_PROPERTY(int InitialDelay MEMBER initialDelay_)
    Q_PROPERTY(int TimeBetweenClicks MEMBER timeBetweenClicks_)
    Q_PROPERTY(int ClickQuota MEMBER clickQuota_)
    Q_PROPERTY(int ClickDuration MEMBER clickDuration_)
public:
    explicit TQTappDemo(QObject* owner = nullptr) : TQTappBase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void begin();
    void moveToSpot();
    void arrived();
    void clickTick();
    void end();

    bool waitTillSoundStops_ = false;
    int initialDelay_ = -1;
    int timeBetweenClicks_ = 800;
    int clickQuota_ = 10;
    int clickDuration_ = 500;

    bool begun_ = false;
    int handTaps_ = 0;
    StepTimer clickTimer_;
    StepTimer endTimer_;
};
