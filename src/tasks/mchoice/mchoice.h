#pragma once
// A single multiple-choice question a battery can place anywhere: the question is the
// Caption, the answers a row of buttons across the window. The answer is recorded under
// "Choice" (the button's index from 0) with its "ResponseTime" in milliseconds; an optional
// time limit leaves through AfterTimeout and records nothing.

#include "engine/answergate.h"
#include "engine/frame.h"
#include "engine/responseclock.h"
#include "engine/steptimer.h"

#include <QPointer>
#include <QStringList>

class TQMChoice : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList ButtonCaptions MEMBER buttonCaptions_)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(TQTransit* AfterTimeout READ afterTimeout WRITE setAfterTimeout)
    Q_PROPERTY(int ButtonFontSize MEMBER buttonFontSize_)
public:
    explicit TQMChoice(QObject* owner = nullptr) : TQFrame(owner) {}

    void DoRun() override;
    void Stop() override;

    TQTransit* afterTimeout() const { return afterTimeout_; }
    void setAfterTimeout(TQTransit* v) { afterTimeout_ = v; }

protected:
    // The answer buttons in their row, each calling `onPress` (none: shown inert).
    void PlaceButtons(Handler onPress);
    // Takes the one answer the question allows: closes the gate and ends the time limit.
    bool TakeAnswer();
    // Every way out of the step ends the time limit and any sound it left playing.
    void EndTimeLimit();
    // An answer button was pressed: the question records it, the practice checks it.
    virtual void Answered(QObject* sender);
    int buttonCount() const { return int(buttonCaptions_.size()); }
    const QStringList& buttonCaptions() const { return buttonCaptions_; }
    int buttonFontSize() const { return buttonFontSize_; }
    qint64 responseMs() const { return clock_.elapsedMs(); }

private:
    void TimedOut();

    QStringList buttonCaptions_;
    int timeout_ = -1;
    QPointer<TQTransit> afterTimeout_;
    int buttonFontSize_ = 11;

    AnswerGate gate_;
    ResponseClock clock_;
    StepTimer timer_;
};
