#pragma once
// The narrated tapping demonstration: the hand taps the circle, Quota times or until the
// narration is over, while the clock shows the tapping period running out; then the hand
// leaves as the closing narration plays. The hand's taps are not counted: the circle stays
// inert throughout.

#include "engine/narration.h"
#include "engine/steptimer.h"
#include "tappbase.h"

class TQFullTappDemo : public TQTappBase {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ClockPos READ clockPos)
    Q_PROPERTY(QString ClockText MEMBER clockText_)
    Q_PROPERTY(QString sSoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString sSoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString sSoundFile4 MEMBER soundFile4_)
    Q_PROPERTY(int Quota MEMBER quota_)
    Q_PROPERTY(int Delay MEMBER delay_)
    Q_PROPERTY(int Interval MEMBER interval_)
public:
    explicit TQFullTappDemo(QObject* owner = nullptr)
        : TQTappBase(owner), clockPos_(new TPersRect(80, 0, 100, 20, this)) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

    TPersRect* clockPos() const { return clockPos_; }

private:
    void HandArrived();
    void HandClicked();
    void secondNarrationDone();
    void thirdNarration();
    void closing();

    TPersRect* clockPos_;
    QString clockText_;
    QString soundFile2_, soundFile3_, soundFile4_;
    int quota_ = -1;
    int delay_ = -1;
    int interval_ = -1;

    int handTaps_ = 0;
    StepTimer delayTimer_;
    StepTimer handTimer_;
    NarrationHandJoin tapping_;  // narration and hand taps
    NarrationHandJoin leaving_;  // closing narration and the hand going away
};

// The same demonstration under the name the short tour uses.
class TQShortTappDemo : public TQFullTappDemo {
    Q_OBJECT
public:
    explicit TQShortTappDemo(QObject* owner = nullptr) : TQFullTappDemo(owner) {}
};
