/*
 * Runs the scored choice test. `NextItem` shows each item with the answer gate open and an
 * optional time limit. A button press or a time-out passes through the gate once, and `Record`
 * writes the item's results and chooses what follows: the next item, the time-out message, or the
 * abort.
 */
#include "choice.h"

#include "engine/sender.h"

void TQChoice::DoRun() {
    TQFrame::DoRun();
    itemIndex_ = 0;
    // Counters start over on every run.
    timeoutCount_ = 0;
    NextItem();
}

void TQChoice::NextItem() {
    // The gate is closed and the timer stopped first, so no press or leftover time-out counts
    // while the next item is set up.
    gate_.close();
    itemTimer_.kill();
    if (itemIndex_ >= questionData_.size()) {
        WriteResults();
        Finish();
        return;
    }
    // A `timeout_` of zero or below (the default is -1) sets no time limit.
    if (timeout_ > 0) itemTimer_.start(host()->scheduler(), timeout_, [this] { TimedOut(); });
    ShowItem(questionData_[itemIndex_], true);
    // Response time is measured from when the buttons are drawn, not from when the item starts.
    clock_.start(host());  // once the buttons are up
    gate_.open();
}

bool TQChoice::TakeAnswer() {
    if (!gate_.take()) return false;
    itemTimer_.kill();
    return true;
}

bool TQChoice::TakeAnswerTimeRunningOn() { return gate_.take(); }

void TQChoice::ButtonPressed(QObject* sender) {
    if (!TakeAnswer()) return;
    Record(senderTag(sender) + 1, responseMs());
}

void TQChoice::TimedOut() {
    itemTimer_.kill();
    // The beep plays even when the answer was already taken, which is the
    // `TakeAnswerTimeRunningOn` case.
    host()->PlayFile(QStringLiteral("beep.wav"), std::nullopt, Handler());
    // Run out after the item's answer was taken: the beep is all.
    if (!TakeAnswer()) return;
    Record(0, responseMs());
}

void TQChoice::Record(int option, qint64 responseMs) {
    ++itemIndex_;
    host()->WriteResult(QStringLiteral("Response %1").arg(itemIndex_), option > 0 ? QString::number(option) : QStringLiteral("N/A"));
    host()->WriteResult(QStringLiteral("ResponseTime %1").arg(itemIndex_), QString::number(responseMs));
    if (option > 0) {
        NextItem();
        return;
    }
    ++timeoutCount_;
    // A negative limit never aborts. With a limit of 2, the third time-out aborts, after that
    // item's results are written.
    if (maxAllowedTimeouts_ >= 0 && timeoutCount_ > maxAllowedTimeouts_) {
        WriteResults();
        FinishThrough(onAbort_);
        return;
    }
    if (TQFlash* message = onTimeout_)
        message->Show(host(), ThisRun([this] { NextItem(); }));
    else
        NextItem();
}

void TQChoice::Stop() {
    itemTimer_.kill();
    gate_.close();
    TQChoiceBase::Stop();
}
