/*
 * Runs the timed test. DoRun clears the per-attempt statistics, starts the Duration timer and the
 * response clock, and shows the first item. numberCorrect_ is also the index of the item on
 * screen, so only a right tap moves on. End comes from the timer or the exhausted list and writes
 * every result.
 */
#include "vit.h"

#include "engine/scheduler.h"
#include "engine/sender.h"

void TQVIT::DoRun() {
    TQFrame::DoRun();
    errorCount_ = numberCorrect_ = attempt_ = 0;
    // Cleared before anything can be written: an empty list, or a step entered again, never
    // files the figures of an earlier run.
    for (int k = 0; k < kAttempts; ++k) {
        right_[k].Clear();
        wrong_[k].Clear();
    }
    ShowButtons(Handler(this, &TQVIT::Answer));
    testTimer_.start(host()->scheduler(), duration_, [this] { End(true); });
    startUs_ = host()->scheduler().now();
    sinceLastResponse_.start(host());
    gate_.open();
    ShowNext();
}

void TQVIT::ShowNext() {
    if (numberCorrect_ < sequence_.size())
        ShowWord(sequence_.at(numberCorrect_));
    else
        End(false);
}

void TQVIT::Answer(QObject* sender) {
    if (!gate_.take()) return;
    // Each time runs from the previous tap, right or wrong, or from DoRun for the first tap.
    const qint64 rt = sinceLastResponse_.elapsedMs();
    sinceLastResponse_.start(host());
    if (senderTag(sender) == rightIndex(current(), correctAnswer_)) {
        ++numberCorrect_;
        right_[attempt_].Add(qint32(rt));
        attempt_ = 0;
        TallyTrial(host(), true);
        // The gate is reopened before ShowNext, because ShowNext may reach End, which must be able
        // to close it again.
        gate_.open();
        ShowNext();
        return;
    }
    ++errorCount_;
    wrong_[attempt_].Add(qint32(rt));
    // Wrong taps one to three fill slots 0 to 2; the fourth and later taps all go to slot 3.
    if (attempt_ < kAttempts - 1) ++attempt_;
    gate_.open();
    host()->PlayFile(QStringLiteral("Wrong.wav"), std::nullopt, Handler());
}

void TQVIT::End(bool timedOut) {
    testTimer_.kill();
    gate_.close();
    ShowButtons(Handler());
    host()->WriteResult(QStringLiteral("NumberCorrect"), QString::number(numberCorrect_));
    const qint64 elapsedUs = host()->scheduler().now() - startUs_;
    // Microseconds become rounded milliseconds: 1,499,600 gives 1500.
    host()->WriteResult(QStringLiteral("TimeElapsed"), QString::number((elapsedUs + 500) / 1000));
    for (int k = 0; k < kAttempts; ++k) {
        right_[k].WriteStats(host(), QStringLiteral("Attempt%1Cor").arg(k + 1));
        wrong_[k].WriteStats(host(), QStringLiteral("Attempt%1Err").arg(k + 1));
    }
    host()->WriteResult(QStringLiteral("Timeout"), timedOut ? QStringLiteral("yes") : QStringLiteral("no"));
    Finish();
}

void TQVIT::Stop() {
    testTimer_.kill();
    gate_.close();
    TQVITbase::Stop();
}
