#pragma once
// The timed word interference test (with a short list, also its practice): the first item not
// yet answered right stays on screen until it is; a wrong tap sounds "Wrong.wav". The test
// ends when the list is done or Duration has run out. Response times are summarised by how
// many wrong taps came before them on the same item.

#include "engine/answergate.h"
#include "engine/responseclock.h"
#include "engine/results.h"
#include "engine/steptimer.h"
#include "vitbase.h"

#include <QStringList>
#include <array>

class TQVIT : public TQVITbase {
    Q_OBJECT
    Q_PROPERTY(QStringList Sequence MEMBER sequence_)
    Q_PROPERTY(int Duration MEMBER duration_)
    Q_PROPERTY(VITAnswer::Answer CorrectAnswer MEMBER correctAnswer_)
public:
    explicit TQVIT(QObject* owner = nullptr) : TQVITbase(owner) {}

    void DoRun() override;
    void Stop() override;

private:
    void ShowNext();
    void Answer(QObject* sender);
    void End(bool timedOut);

    QStringList sequence_;
    int duration_ = 60000;
    VITAnswer::Answer correctAnswer_ = VITAnswer::Text;

    int numberCorrect_ = 0;
    int errorCount_ = 0;
    int attempt_ = 0;  // wrong taps on the current item, up to 3
    qint64 startUs_ = 0;
    ResponseClock sinceLastResponse_;
    // Response times by attempt: right answers, then wrong ones.
    static constexpr int kAttempts = 4;
    std::array<TQRspStats, kAttempts> right_, wrong_;
    StepTimer testTimer_;
    AnswerGate gate_;
};
