#pragma once
// The older word display: each word of Words is shown for Interval ms (or for as long as its
// own sound, when one is named after ";" and Interval is below 1); then the subject says the
// words aloud and touches "Next" after each one, with a count on screen, and "Finished" at
// the end.

#include "engine/answergate.h"
#include "engine/frame.h"
#include "engine/steptimer.h"

#include <QStringList>

class TQRecall : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList Words MEMBER words_)
    Q_PROPERTY(int Interval MEMBER interval_)
    Q_PROPERTY(QString Instructions MEMBER instructions_)
public:
    explicit TQRecall(QObject* owner = nullptr) : TQFrame(owner) {}

    void DoRun() override;
    void Stop() override;

private:
    void nextWord();
    void showCounting();
    void wordCounted();
    void countOneMore();

    QStringList words_;
    int interval_ = 2000;
    QString instructions_;

    int index_ = 0;
    int counted_ = 0;
    StepTimer timer_;
    AnswerGate gate_;
};
