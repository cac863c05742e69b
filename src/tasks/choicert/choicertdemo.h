#pragma once
// The narrated choice reaction time demonstration: the hand goes to the base and rests there,
// a target lights, the hand lifts and touches it, then (unless ShortDemo) goes back to the
// base and leaves while the closing narration plays.

#include "choicertbase.h"
#include "engine/narration.h"

class TQChoiceRTDemo : public TQChoiceRTBase {
    Q_OBJECT
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString SoundFile4 MEMBER soundFile4_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQChoiceRTDemo(QObject* owner = nullptr) : TQChoiceRTBase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void handAtBase();
    void lightTarget();
    void handAtTarget();
    void afterTouch();
    // Draws the resting hand again at the base (over the ring, when there is one).
    void restHandOnBase(bool ring);

    QString soundFile2_, soundFile3_, soundFile4_;
    bool shortDemo_ = false;

    int target_ = 1;
    NarrationHandJoin toBase_;
    NarrationHandJoin leaving_;
};
