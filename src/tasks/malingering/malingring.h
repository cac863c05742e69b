#pragma once
// The effort check itself (with a one-item list, also its practice): each item shows the
// first card for Duration, a blank screen for Interval, then the second card until a tap or
// the Timeout. Each answered item writes "Response n" (the digit tapped) and "Correct n"
// ("yes"/"no"); the run ends with "NumberCorrect".

#include "engine/answergate.h"
#include "engine/steptimer.h"
#include "malbase.h"

#include <QPointer>
#include <QStringList>

class TQMalingring : public TQMalBase {
    Q_OBJECT
    Q_PROPERTY(QStringList Sequences MEMBER sequences_)
    Q_PROPERTY(int Duration MEMBER duration_)
    Q_PROPERTY(int Interval MEMBER interval_)
    Q_PROPERTY(TQFlash* OnCorrect READ onCorrect WRITE setOnCorrect)
    Q_PROPERTY(TQFlash* OnError READ onError WRITE setOnError)
    Q_PROPERTY(TQFlash* OnTimeout READ onTimeout WRITE setOnTimeout)
    Q_PROPERTY(int Timeout MEMBER timeout_)
public:
    explicit TQMalingring(QObject* owner = nullptr) : TQMalBase(owner) {}

    void DoRun() override;
    void Stop() override;
    // A digit of the second card was tapped (the sender's Tag is its label).
    void Answer(QObject* sender);

    TQFlash* onCorrect() const { return onCorrect_; }
    void setOnCorrect(TQFlash* v) { onCorrect_ = v; }
    TQFlash* onError() const { return onError_; }
    void setOnError(TQFlash* v) { onError_ = v; }
    TQFlash* onTimeout() const { return onTimeout_; }
    void setOnTimeout(TQFlash* v) { onTimeout_ = v; }

private:
    void Step();
    void after(int ms);

    QStringList sequences_;
    int duration_ = 5000;
    int interval_ = 5000;
    QPointer<TQFlash> onCorrect_, onError_, onTimeout_;
    int timeout_ = -1;

    // 0: the first card is next; 1: it is up; 2: the pause is on; 3: the second card is up.
    int phase_ = 0;
    int trialIndex_ = 0;
    int numberCorrect_ = 0;
    AnswerGate gate_;
    StepTimer timer_;
};
