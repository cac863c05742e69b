/*
 * Runs the trials in turn: StartTrial waits Interval with the spot dark, SpotOn lights it for the
 * line's lit time, and SpotOff opens the keypad. Answer then scores the answer and starts the next
 * trial or finishes. trialIndex_ is advanced only in Answer.
 */
#include "timeestim.h"

#include "engine/results.h"
#include "engine/sender.h"

#include <algorithm>

int TQTimeEstim::litTime(const QString& line) {
    bool ok = false;
    const int ms = line.toInt(&ok);
    // "2500" gives 2500, while "abc" or an empty line gives 1000; negative numbers pass through
    // and are clamped by SpotOn.
    return ok ? ms : 1000;
}

void TQTimeEstim::DoRun() {
    TQFrame::DoRun();
    SetSpot(false);
    trialIndex_ = 0;
    if (sequence_.isEmpty()) {
        Finish();
        return;
    }
    StartTrial();
}

void TQTimeEstim::StartTrial() {
    ShowKeypad(Handler());  // the last trial's buttons stay up, inert, while the spot runs
    timer_.start(host()->scheduler(), interval_, [this] { SpotOn(); });
}

void TQTimeEstim::SpotOn() {
    timer_.kill();
    SetSpot(true);
    timer_.start(host()->scheduler(), std::max(0, litTime(sequence_.at(trialIndex_))), [this] { SpotOff(); });
}

void TQTimeEstim::SpotOff() {
    timer_.kill();
    SetSpot(false);
    ShowKeypad(Handler(this, &TQTimeEstim::Answer));
    gate_.open();  // no time limit
}

void TQTimeEstim::Answer(QObject* sender) {
    if (!gate_.take()) return;
    const int answer = senderTag(sender) + 1;
    // A lit time of 2500 ms is right only as button "3", which is tag 2.
    TallyTrial(host(), secondsFor(litTime(sequence_.at(trialIndex_))) == answer);
    ++trialIndex_;
    // The index is advanced first, so trials are numbered from 1.
    host()->WriteResult(QStringLiteral("Trial%1").arg(trialIndex_), QString::number(answer));
    if (trialIndex_ < sequence_.size()) {
        StartTrial();
    } else {
        ShowKeypad(Handler());
        Finish();
    }
}

void TQTimeEstim::Stop() {
    timer_.kill();
    gate_.close();
    TQTimeEstimBase::Stop();
}
