#pragma once
// The scored choice reaction time step (practice and test): one trial per line of SequenceS.
// Each trial waits for the finger on the base, runs the fore-period, lights the target and
// times the touch on it. Lifting the finger before the lighting is a false start; one more
// than FailStartMax, or no response within Timeout, ends the step. Written: the reaction
// time of each trial, from the lighting to the touch, under the trial's number from 0.

#include "choicertbase.h"
#include "engine/answergate.h"
#include "engine/responseclock.h"
#include "engine/steptimer.h"

#include <QPointer>

class TQChoiceRT : public TQChoiceRTBase {
    Q_OBJECT
    Q_PROPERTY(TQFlash* OnFailStart READ onFailStart WRITE setOnFailStart)
    Q_PROPERTY(TQFlash* OnTimeout READ onTimeout WRITE setOnTimeout)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(int FailStartMax MEMBER failStartMax_)
public:
    explicit TQChoiceRT(QObject* owner = nullptr) : TQChoiceRTBase(owner) {}

    void DoRun() override;
    void Stop() override;

    TQFlash* onFailStart() const { return onFailStart_; }
    void setOnFailStart(TQFlash* v) { onFailStart_ = v; }
    TQFlash* onTimeout() const { return onTimeout_; }
    void setOnTimeout(TQFlash* v) { onTimeout_ = v; }

private:
    void NextTrial();
    void BaseHeld();
    void FalseStart();
    void TargetLit();
    void TargetTouched();
    void TimedOut();
    void startTimeout();

    QPointer<TQFlash> onFailStart_;
    QPointer<TQFlash> onTimeout_;
    int timeout_ = 8000;
    int failStartMax_ = 0;

    int trial_ = 0;
    int falseStarts_ = 0;
    ResponseClock reaction_;
    AnswerGate target_;
    StepTimer timer_;  // in turn the time-out and the fore-period
};
