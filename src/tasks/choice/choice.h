#pragma once
// The word recognition test: items one after another, each answered by one button or left
// to its time limit. Every item writes "Response n" (the option chosen, or "N/A" when the
// time ran out) and "ResponseTime n" in milliseconds. Too many time-outs abort the test.

#include "choicebase.h"
#include "engine/answergate.h"
#include "engine/responseclock.h"
#include "engine/steptimer.h"

#include <QPointer>

class TQChoice : public TQChoiceBase {
    Q_OBJECT
    Q_PROPERTY(QStringList QuestionData MEMBER questionData_)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(int MaxAllowedTimeouts MEMBER maxAllowedTimeouts_)
    Q_PROPERTY(TQTransit* OnAbort READ onAbort WRITE setOnAbort)
    Q_PROPERTY(TQFlash* OnTimeout READ onTimeout WRITE setOnTimeout)
public:
    explicit TQChoice(QObject* owner = nullptr) : TQChoiceBase(owner) {}

    void DoRun() override;
    void Stop() override;
    void ButtonPressed(QObject* sender) override;
    // Results of the whole run, written as it ends (the list done, or aborted); the test
    // writes its own per item and has none here.
    virtual void WriteResults() {}

    TQTransit* onAbort() const { return onAbort_; }
    void setOnAbort(TQTransit* v) { onAbort_ = v; }
    TQFlash* onTimeout() const { return onTimeout_; }
    void setOnTimeout(TQFlash* v) { onTimeout_ = v; }

protected:
    // Takes the answer the item allows, once: the gate closes and the time limit stops.
    // False when the item takes no answer now.
    bool TakeAnswer();
    // The same, with the time limit left running: if it runs out before the next item, it
    // only beeps (a practice's feedback is on screen meanwhile).
    bool TakeAnswerTimeRunningOn();
    // Writes the item's results (option 0: the time ran out) and goes on to the next item,
    // or, after a time-out, to the time-out message or the abort.
    void Record(int option, qint64 responseMs);
    qint64 responseMs() const { return clock_.elapsedMs(); }
    // 0-based number of the item on screen.
    int itemIndex() const { return itemIndex_; }

private:
    void NextItem();
    void TimedOut();

    QStringList questionData_;
    int timeout_ = -1;
    int maxAllowedTimeouts_ = -1;
    QPointer<TQTransit> onAbort_;
    QPointer<TQFlash> onTimeout_;

    int itemIndex_ = 0;
    int timeoutCount_ = 0;
    AnswerGate gate_;
    ResponseClock clock_;
    StepTimer itemTimer_;
};
