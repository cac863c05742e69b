#pragma once
// The scored digit span test (with a one-sequence list it is also the practice): sequences
// of growing length until two failures at the longest failing length, or the list ends.

#include "vdsbase.h"

#include <QStringList>

class TQVDS : public TQVDSbase {
    Q_OBJECT
    Q_PROPERTY(QStringList Sequences MEMBER sequences_)
    Q_PROPERTY(int TimeOut MEMBER timeOut_)
public:
    explicit TQVDS(QObject* owner = nullptr) : TQVDSbase(owner) {}

    void DoRun() override;
    void Stop() override;
    void KeyPressed(int digit) override;
    // Counts the trial; returns true when the test is to stop.
    virtual bool ScoreTrial(bool correct);
    virtual void WriteResults();

private:
    void NextSequence();
    void AfterPresentation();
    void EndTrial();

    QStringList sequences_;
    int timeOut_ = 5000;

    bool locked_ = true;
    int trialIndex_ = 0;
    int longestCorrect_ = 0;
    int numberCorrect_ = 0;
    int longestFailLength_ = 0;
    int failCount_ = 0;
    int trialsAttempted_ = 0;
    QString response_;
    StepTimer responseTimer_;
};
