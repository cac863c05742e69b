#pragma once
// Visual memory span: nine squares scattered over the window light up one after another;
// after a pause and a beep the subject touches the squares in the same order. The board and
// its timing are the window's spot sequence; the base holds the timing, the sequence list and
// how the steps start the board.

#include "engine/frame.h"

#include <QStringList>

class TQSovmBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(int TimeOut MEMBER timeOut_)
    Q_PROPERTY(int MaxAllowedFailure MEMBER maxAllowedFailure_)
    Q_PROPERTY(QStringList Sequences MEMBER sequences_)
    Q_PROPERTY(int StartUpTime MEMBER startUpTime_)
    Q_PROPERTY(int BlinkTime MEMBER blinkTime_)
    Q_PROPERTY(int InterStimInterval MEMBER interStimInterval_)
    Q_PROPERTY(int DelayBeforeResponse MEMBER delayBeforeResponse_)
public:
    explicit TQSovmBase(QObject* owner = nullptr) : TQFrame(owner) {}

    const QStringList& sequences() const { return sequences_; }
    int maxAllowedFailure() const { return maxAllowedFailure_; }

protected:
    // Lights `letters` on the board with this step's timing. `onShown` hears when the last
    // square goes out and again at the beep, `onInterrupted` of a touch before the beep,
    // `onResponseDone` when the answer closes (TimeOut after the beep or the last touch).
    void StartSequence(const QString& letters, Handler onShown, Handler onInterrupted, Handler onResponseDone,
                       bool ignoreTouches);

private:
    int timeOut_ = 5000;
    int maxAllowedFailure_ = 1;
    QStringList sequences_;
    int startUpTime_ = 1000;
    int blinkTime_ = 200;
    int interStimInterval_ = 1000;
    int delayBeforeResponse_ = 5000;
};
