#pragma once
// The maze task: the subject walks the hidden route from start to finish, run after run,
// until it has been walked Limit times in a row without a wrong move (one completed run when
// Limit is 0), or until Timeout runs out. The outcome goes to the practice tally only: a
// pass when the runs were achieved, a failure on time-out.

#include "engine/answergate.h"
#include "mazebase.h"

class TQFlash;

class TQMaze : public TQMazeBase {
    Q_OBJECT
    Q_PROPERTY(int MessageDuration MEMBER messageDuration_)
    Q_PROPERTY(QString Message MEMBER message_)
    Q_PROPERTY(TPersRect* MessagePos READ messagePos)
    Q_PROPERTY(int Limit MEMBER limit_)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(TQFlash* OnTimeout READ onTimeout WRITE setOnTimeout)
public:
    explicit TQMaze(QObject* owner = nullptr);

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

    TPersRect* messagePos() const { return messagePos_; }
    TQFlash* onTimeout() const { return onTimeout_; }
    void setOnTimeout(TQFlash* v) { onTimeout_ = v; }

private:
    void startRun();
    void move(Direction direction);
    void runComplete();
    void messageOver();
    void timedOut();
    // Everything of the task stops: timers, sign, arrows, screen and sound.
    void endTask();

    int messageDuration_ = 1500;
    QString message_ = QStringLiteral("Task Complete");
    TPersRect* messagePos_;
    int limit_ = 2;
    int timeout_ = -1;
    QPointer<TQFlash> onTimeout_;

    int step_ = 0;  // route cells walked in this run
    bool cleanRun_ = true;
    int cleanRuns_ = 0;
    StepTimer messageTimer_;
    StepTimer taskTimer_;
    AnswerGate arrows_;
};
