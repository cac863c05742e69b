#pragma once
// The scored visual memory span test (with a short list, also its practice): sequences in
// order until one failure more than MaxAllowedFailure at the current length, or the list
// ends. A touch before the beep is a fail start and counts as a failure.

#include "sovmbase.h"

#include <QPointer>

class TQSovm : public TQSovmBase {
    Q_OBJECT
    Q_PROPERTY(TQFlash* AfterFailStart READ afterFailStart WRITE setAfterFailStart)
    Q_PROPERTY(TQFlash* AfterWrong READ afterWrong WRITE setAfterWrong)
    Q_PROPERTY(TQFlash* AfterTimeOut READ afterTimeOut WRITE setAfterTimeOut)
    Q_PROPERTY(TQFlash* NextTrial READ nextTrial WRITE setNextTrial)
public:
    explicit TQSovm(QObject* owner = nullptr) : TQSovmBase(owner) {}

    void DoRun() override;

    TQFlash* afterFailStart() const { return afterFailStart_; }
    void setAfterFailStart(TQFlash* v) { afterFailStart_ = v; }
    TQFlash* afterWrong() const { return afterWrong_; }
    void setAfterWrong(TQFlash* v) { afterWrong_ = v; }
    TQFlash* afterTimeOut() const { return afterTimeOut_; }
    void setAfterTimeOut(TQFlash* v) { afterTimeOut_ = v; }
    TQFlash* nextTrial() const { return nextTrial_; }
    void setNextTrial(TQFlash* v) { nextTrial_ = v; }

private:
    void NextSequence();
    void StartTrial();
    void FailStart();
    void ResponseEnded();
    void Evaluate();
    void WriteResults();

    QPointer<TQFlash> afterFailStart_, afterWrong_, afterTimeOut_, nextTrial_;

    int trialIndex_ = 0;
    int currentLength_ = 0;  // the longest sequence length reached so far
    int failCount_ = 0;      // failures at currentLength_
    int numberCorrect_ = 0;
    int longestCorrect_ = 0;
    int trialsAttempted_ = 0;
};
