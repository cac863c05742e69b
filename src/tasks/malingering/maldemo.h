#pragma once
// The narrated effort-check demonstration: the example's first card, a pause, the second
// card, and the hand taps its top-right digit while the narration explains.

#include "engine/narration.h"
#include "malbase.h"

class TQMalDemo : public TQMalBase {
    Q_OBJECT
    Q_PROPERTY(QString Example MEMBER example_)
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString SoundFile4 MEMBER soundFile4_)
public:
    explicit TQMalDemo(QObject* owner = nullptr) : TQMalBase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void showCardTwo();

    QString example_;
    QString soundFile2_, soundFile3_, soundFile4_;
    NarrationHandJoin join_;
};
