#pragma once
// A single verified practice item: the subject copies one sequence; a right copy finishes
// the step, a wrong one (or a fail start) goes back to the instructions, or, after more
// than MaxAllowedFailure failures, takes Terminate. Each retry uses the next sequence of the
// list; the count of attempts carries over from one entry of the step to the next, within a
// session.

#include "sovmbase.h"

#include <QPointer>

class TQSovmExample : public TQSovmBase {
    Q_OBJECT
    Q_PROPERTY(TQTransit* BackToInstructions READ backToInstructions WRITE setBackToInstructions)
    Q_PROPERTY(TQTransit* Terminate READ terminate WRITE setTerminate)
public:
    explicit TQSovmExample(QObject* owner = nullptr) : TQSovmBase(owner) {}

    void DoRun() override;
    // A new session starts again from the first sequence.
    void Reset() override { attempts_ = 0; }

    TQTransit* backToInstructions() const { return backToInstructions_; }
    void setBackToInstructions(TQTransit* v) { backToInstructions_ = v; }
    TQTransit* terminate() const { return terminate_; }
    void setTerminate(TQTransit* v) { terminate_ = v; }
    int attempts() const { return attempts_; }

private:
    void VerifyAnswer();
    void Failed();

    QPointer<TQTransit> backToInstructions_, terminate_;
    int attempts_ = 0;  // never reset: a re-entry after a failure takes the next sequence
};
