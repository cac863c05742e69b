/*
 * Runs a scored pass over the sequence. The letters start once the opening sound is done, or at
 * once when there is none. Each target resets a per-target clock and tap count, and each tap is
 * written against both clocks. At the end every target's tap count is checked and the trial is
 * tallied.
 */
#include "workmemtest.h"

#include "engine/results.h"

void TQWorkMemTest::DoRun() {
    TQFrame::DoRun();
    tapsCount_ = false;
    ShowSpot(Handler());
    if (soundFile().isEmpty()) SoundDone();
}

void TQWorkMemTest::SoundDone() {
    if (!isRunning()) return;
    sinceStart_.start(host());
    // Until the first target, response times count from the start of the letters.
    sinceTarget_ = sinceStart_;
    targetCount_ = tapsSinceTarget_ = 0;
    error_ = false;
    tapsCount_ = true;
    ShowSpot(Handler(this, &TQWorkMemTest::Tap));
    PresentLetters(sequence(), [this] { Target(); }, nullptr, [this] { SequenceOver(); });
}

void TQWorkMemTest::checkLastTarget() {
    // Taps before the first target leave targetCount_ at 0 and are ignored. No tap, or two taps,
    // after target 2 sets the error.
    if (targetCount_ > 0 && tapsSinceTarget_ != 1) error_ = true;
}

void TQWorkMemTest::Target() {
    checkLastTarget();
    sinceTarget_.start(host());
    ++targetCount_;
    host()->WriteResult(QStringLiteral("TargetOffset%1").arg(targetCount_), QString::number(sinceStart_.elapsedMs()));
    tapsSinceTarget_ = 0;
}

void TQWorkMemTest::Tap() {
    if (!tapsCount_) return;
    ++tapsSinceTarget_;
    const QString tap = QStringLiteral("%1-%2").arg(targetCount_).arg(tapsSinceTarget_);
    host()->WriteResult(QStringLiteral("ResponseOffset") + tap, QString::number(sinceStart_.elapsedMs()));
    host()->WriteResult(QStringLiteral("ResponseTime") + tap, QString::number(sinceTarget_.elapsedMs()));
}

void TQWorkMemTest::SequenceOver() {
    // The spot stops taking taps before the task is judged: a late tap cannot be written
    // after the tally, under a task that is over.
    tapsCount_ = false;
    ShowSpot(Handler());
    checkLastTarget();
    TallyTrial(host(), !error_);
    Finish();
}
