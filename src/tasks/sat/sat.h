#pragma once
// The scored circle-linking step (practice and test). Time runs from the start of the step.
// Written: the total time, the errors, and the times of the links and of the errors, each
// grouped by how many errors came before it since the last link (1, 2, 3, 4 or more tries).

#include "engine/responseclock.h"
#include "engine/results.h"
#include "engine/steptimer.h"
#include "satbase.h"

#include <QPointer>
#include <array>

class TQSAT : public TQSATbase {
    Q_OBJECT
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(TQTransit* AfterTimeout READ afterTimeout WRITE setAfterTimeout)
public:
    explicit TQSAT(QObject* owner = nullptr) : TQSATbase(owner) {}

    void DoRun() override;
    void Stop() override;

    TQTransit* afterTimeout() const { return afterTimeout_; }
    void setAfterTimeout(TQTransit* v) { afterTimeout_ = v; }

private:
    void Linked();
    void WrongCircle();
    void TrailCompleted();
    void TimedOut();
    void WriteResults(bool timedOut);
    // The time since the last link or error (ms), or nothing for the first event of the run.
    std::optional<qint32> sinceLastEvent();

    int timeout_ = -1;
    QPointer<TQTransit> afterTimeout_;

    ResponseClock elapsed_;
    bool firstEventSeen_ = false;
    qint64 lastEventUs_ = 0;
    int attempt_ = 0;  // errors since the last link, up to 3
    int links_ = 0;
    int errors_ = 0;
    std::array<TQRspStats, 4> linkTimes_;
    std::array<TQRspStats, 4> errorTimes_;
    StepTimer timer_;  // the time-out, then the pause before leaving
};
