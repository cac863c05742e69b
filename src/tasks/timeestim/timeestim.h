#pragma once
// The time estimation task: for each line of Sequence the spot stays dark for Interval, is
// lit for the line's milliseconds, and then the subject answers how many seconds that was.
// Each answer is written as "Trial<n>"; the lit times are not.

#include "engine/answergate.h"
#include "engine/steptimer.h"
#include "timeestimbase.h"

#include <QStringList>

class TQTimeEstim : public TQTimeEstimBase {
    Q_OBJECT
    Q_PROPERTY(int Interval MEMBER interval_)
    Q_PROPERTY(QStringList Sequence MEMBER sequence_)
public:
    explicit TQTimeEstim(QObject* owner = nullptr) : TQTimeEstimBase(owner) {}

    void DoRun() override;
    void Stop() override;
    // The lit time a line gives; a line that is not a number counts as 1000.
    static int litTime(const QString& line);

private:
    void StartTrial();
    void SpotOn();
    void SpotOff();
    void Answer(QObject* sender);

    int interval_ = 2000;
    QStringList sequence_;
    int trialIndex_ = 0;
    StepTimer timer_;
    AnswerGate gate_;
};
