/*
 * Runs the scored visual memory span list: each sequence is shown, the answer compared and
 * counted, and a flash may run between trials. Failures count per sequence length, and the run
 * ends when they exceed MaxAllowedFailure or the list runs out, then writes the three totals.
 */
#include "sovm.h"

#include "engine/results.h"

#include <algorithm>

void TQSovm::DoRun() {
    TQFrame::DoRun();
    trialIndex_ = currentLength_ = failCount_ = numberCorrect_ = longestCorrect_ = trialsAttempted_ = 0;
    NextSequence();
}

void TQSovm::NextSequence() {
    if (!isRunning()) return;
    // Example: with MaxAllowedFailure 1, the second failure at the same length ends the run.
    if (failCount_ > maxAllowedFailure() || trialIndex_ >= sequences().size()) {
        WriteResults();
        return;
    }
    // The first trial starts at once; later ones wait for the NextTrial flash.
    if (trialIndex_ > 0)
        FlashThen(host(), nextTrial_, Handler(this, &TQSovm::StartTrial));
    else
        StartTrial();
}

void TQSovm::StartTrial() {
    if (!isRunning()) return;
    const QString& s = sequences().at(trialIndex_);
    // Length is the character count; only a longer sequence restarts the failure count, so a
    // shorter one that follows keeps counting against the longest length reached.
    if (s.size() > currentLength_) {
        currentLength_ = s.size();
        failCount_ = 0;
    }
    ++trialsAttempted_;
    StartSequence(s, Handler(), Handler(this, &TQSovm::FailStart), Handler(this, &TQSovm::ResponseEnded), false);
}

void TQSovm::FailStart() {
    ++failCount_;
    ++trialIndex_;
    TallyTrial(host(), false);
    FlashThen(host(), afterFailStart_, Handler(this, &TQSovm::NextSequence));
}

void TQSovm::ResponseEnded() { FlashThen(host(), afterTimeOut_, Handler(this, &TQSovm::Evaluate)); }

void TQSovm::Evaluate() {
    if (!isRunning()) return;
    // The answer is right only when the touched spots spell exactly the shown sequence.
    const bool right = host()->GetSpotResponse() == sequences().at(trialIndex_);
    ++trialIndex_;
    TallyTrial(host(), right);
    if (!right) {
        ++failCount_;
        FlashThen(host(), afterWrong_, Handler(this, &TQSovm::NextSequence));
        return;
    }
    ++numberCorrect_;
    longestCorrect_ = std::max(longestCorrect_, currentLength_);
    NextSequence();
}

void TQSovm::WriteResults() {
    host()->WriteResult(QStringLiteral("TrialsAttempted"), QString::number(trialsAttempted_));
    host()->WriteResult(QStringLiteral("NumberCorrect"), QString::number(numberCorrect_));
    host()->WriteResult(QStringLiteral("LongestCorrect"), QString::number(longestCorrect_));
    Finish();
}
