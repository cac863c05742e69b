#pragma once
// The narrated word interference demonstration: one example item; after the opening
// narration the hand taps the right button while the second narration explains.

#include "engine/narration.h"
#include "vitbase.h"

class TQVITdemo : public TQVITbase {
    Q_OBJECT
    Q_PROPERTY(QString Example MEMBER example_)
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(VITAnswer::Answer CorrectAnswer MEMBER correctAnswer_)
public:
    explicit TQVITdemo(QObject* owner = nullptr) : TQVITbase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    QString example_;
    QString soundFile2_;
    VITAnswer::Answer correctAnswer_ = VITAnswer::Text;
    NarrationHandJoin join_;
};
