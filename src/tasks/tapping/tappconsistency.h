#pragma once
// The rhythm test: the subject taps the circle TappingQuota times at a requested steady
// rhythm (once a second, once every six seconds). Taps count from the moment the circle
// appears, also while the instruction still plays. Written: the average pause and its
// standard deviation, and whether time ran out first.

#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

class TQTappConsistency : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(bool ResetTimeoutOnClick MEMBER resetTimeoutOnClick_)
    Q_PROPERTY(TPersRect* TappingSpotPos READ tappingSpotPos)
    Q_PROPERTY(Color TappingSpotColor MEMBER tappingSpotColor_)
    Q_PROPERTY(int TappingQuota MEMBER tappingQuota_)
public:
    explicit TQTappConsistency(QObject* owner = nullptr)
        : TQFrame(owner), tappingSpotPos_(new TPersRect(40, 30, 60, 70, this)) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

    TPersRect* tappingSpotPos() const { return tappingSpotPos_; }

private:
    void Tapped();
    void TimedOut();
    void End(bool timedOut);
    void startTimeout();

    int timeout_ = -1;
    bool resetTimeoutOnClick_ = false;
    TPersRect* tappingSpotPos_;
    Color tappingSpotColor_ = colors::Black;
    int tappingQuota_ = 10;

    int tapCount_ = 0;
    int pauseCount_ = 0;
    double pauseSum_ = 0;    // ms
    double pauseSumSq_ = 0;  // ms²
    qint64 lastTapUs_ = 0;
    StepTimer timeoutTimer_;
};
