/*
 * Runs the effort-check items as a four-phase state machine in Step, which is re-entered by each
 * timer, feedback flash or time-out message. Step and Answer share phase_ and trialIndex_. Step
 * advances the current item's phases. Answer takes only a tap on the second card, records it,
 * advances trialIndex_, resets phase_ to 0 and returns control to Step. The run ends once
 * trialIndex_ passes the last sequence.
 */
#include "malingring.h"

#include "engine/results.h"
#include "engine/sender.h"

void TQMalingring::DoRun() {
    TQFrame::DoRun();
    phase_ = trialIndex_ = numberCorrect_ = 0;
    Step();
}

void TQMalingring::after(int ms) {
    timer_.start(host()->scheduler(), ms, [this] { Step(); });
}

void TQMalingring::Step() {
    // Every entry cancels any pending timer and shuts the gate, so a late tap or a stale time-out
    // cannot act on the next phase.
    timer_.kill();
    gate_.close();
    if (trialIndex_ >= sequences_.size()) {
        host()->WriteResult(QStringLiteral("NumberCorrect"), QString::number(numberCorrect_));
        Finish();
        return;
    }
    const QString& line = sequences_[trialIndex_];
    switch (phase_) {
    case 0:
        host()->ClearScreen();
        ShowCardOne(line);
        phase_ = 1;
        after(duration_);
        break;
    case 1:
        host()->ClearScreen();
        phase_ = 2;
        after(interval_);
        break;
    case 2:
        ShowCardTwo(line, Handler(this, &TQMalingring::Answer));
        phase_ = 3;
        gate_.open();
        // With the default Timeout of -1, or 0, no timer is set and the second card waits for a
        // tap.
        if (timeout_ >= 1) after(timeout_);
        break;
    default:  // the second card went unanswered: nothing is recorded for the item
        ++trialIndex_;
        phase_ = 0;
        // trialIndex_ is already advanced, so the next Step shows the following item's first card.
        if (TQFlash* message = onTimeout_)
            message->Show(host(), ThisRun([this] { Step(); }));
        else
            after(500);
        break;
    }
}

void TQMalingring::Answer(QObject* sender) {
    // take() lets through only the first tap after gate_.open(); repeated taps return here.
    if (!gate_.take()) return;
    timer_.kill();
    const QString& line = sequences_[trialIndex_];
    const int label = senderTag(sender);
    const bool right = isRight(line, label);
    const int n = trialIndex_ + 1;
    // Results are numbered from 1, so the first item writes "Response 1".
    host()->WriteResult(QStringLiteral("Response %1").arg(n), cardTwoDigit(line, label));
    host()->WriteResult(QStringLiteral("Correct %1").arg(n), right ? QStringLiteral("yes") : QStringLiteral("no"));
    TallyTrial(host(), right);
    if (right) ++numberCorrect_;
    ++trialIndex_;
    phase_ = 0;
    // The card stays under the feedback, but its digits take no more taps.
    ShowCardTwo(line, Handler());
    if (TQFlash* feedback = right ? onCorrect_ : onError_) {
        feedback->Show(host(), ThisRun([this] { Step(); }));
    } else if (trialIndex_ < sequences_.size()) {
        host()->ClearScreen();
        after(1000);
    } else {
        Step();
    }
}

void TQMalingring::Stop() {
    timer_.kill();
    gate_.close();
    TQMalBase::Stop();
}
