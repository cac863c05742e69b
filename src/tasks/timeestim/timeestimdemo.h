#pragma once
// The narrated time estimation demonstration: the spot is lit once for Duration, then the
// hand taps the button of the right number of seconds while the second narration plays.

#include "engine/narration.h"
#include "engine/steptimer.h"
#include "timeestimbase.h"

class TQTimeEstimDemo : public TQTimeEstimBase {
    Q_OBJECT
    Q_PROPERTY(int Duration MEMBER duration_)
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
public:
    explicit TQTimeEstimDemo(QObject* owner = nullptr) : TQTimeEstimBase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void spotOff();

    int duration_ = 0;
    QString soundFile2_;
    StepTimer timer_;
    NarrationHandJoin join_;
};
