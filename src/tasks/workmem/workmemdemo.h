#pragma once
// The narrated one-back demonstration: the letters run while the opening narration plays;
// one letter before the first target the second narration starts, and at each target the
// hand taps the spot. After the first target's tap and narration comes the closing one (the
// short version ends there instead).

#include "engine/narration.h"
#include "workmembase.h"

class TQWorkMemDemo : public TQWorkMemBase {
    Q_OBJECT
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQWorkMemDemo(QObject* owner = nullptr) : TQWorkMemBase(owner) {}

    void DoRun() override;
    void Stop() override;

private:
    void Announce();
    void HandTap();
    void afterFirstTarget();
    void SequenceOver();

    QString soundFile2_, soundFile3_;
    bool shortDemo_ = false;

    bool firstTarget_ = true;
    // The first target's tap and its narration, then the closing narration; the end waits
    // for the closing narration and for the letters to run out.
    NarrationHandJoin firstTargetShown_, beforeFinish_;
};
