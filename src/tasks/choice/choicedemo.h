#pragma once
// The narrated word recognition demonstration: one item on screen, inert, and the hand
// moves to the right answer and presses it while the narration explains.

#include "choicebase.h"
#include "engine/narration.h"

class TQChoiceDemo : public TQChoiceBase {
    Q_OBJECT
    Q_PROPERTY(QString DemoQuestion MEMBER demoQuestion_)
    Q_PROPERTY(int DemoAnswer MEMBER demoAnswer_)
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQChoiceDemo(QObject* owner = nullptr) : TQChoiceBase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void press();

    QString demoQuestion_;
    int demoAnswer_ = 1;
    QString soundFile2_, soundFile3_;
    bool shortDemo_ = false;

    NarrationHandJoin join_;
};
