#include "sovmexample.h"

void TQSovmExample::DoRun() {
    TQFrame::DoRun();
    // Every sequence of the list has been tried: nothing is left to practise on.
    if (attempts_ >= sequences().size()) {
        FinishThrough(terminate_);
        return;
    }
    // The subject's touches count here: a practice item that could not be answered would
    // always fail.
    StartSequence(sequences().at(attempts_), Handler(), Handler(this, &TQSovmExample::Failed),
                  Handler(this, &TQSovmExample::VerifyAnswer), false);
}

void TQSovmExample::VerifyAnswer() {
    if (!isRunning()) return;
    if (host()->GetSpotResponse() == sequences().at(attempts_))
        Finish();
    else
        Failed();
}

void TQSovmExample::Failed() {
    if (!isRunning()) return;
    ++attempts_;
    FinishThrough(attempts_ > maxAllowedFailure() ? terminate_ : backToInstructions_);
}
