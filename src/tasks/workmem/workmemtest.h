#pragma once
// The one-back task (with a short sequence, also its practice): records when each target
// came on and every tap, from the start and from the latest target. It counts as passed when
// every target got exactly one tap before the next target or the end; taps before the first
// target do not count against the subject.

#include "engine/responseclock.h"
#include "workmembase.h"

class TQWorkMemTest : public TQWorkMemBase {
    Q_OBJECT
public:
    explicit TQWorkMemTest(QObject* owner = nullptr) : TQWorkMemBase(owner) {}

    void DoRun() override;
    void SoundDone() override;

private:
    void Target();
    void Tap();
    void SequenceOver();
    // A target so far got no tap or more than one.
    void checkLastTarget();

    ResponseClock sinceStart_, sinceTarget_;
    int targetCount_ = 0;
    int tapsSinceTarget_ = 0;
    bool error_ = false;
    bool tapsCount_ = false;  // between the start of the letters and their end
};
