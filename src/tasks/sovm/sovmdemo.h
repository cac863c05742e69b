#pragma once
// The narrated visual memory span demonstration: two squares, "a" then "h", light up while
// the opening narration plays; after the beep the hand touches them in the same order. The
// short version ends when the squares have been shown.

#include "engine/narration.h"
#include "engine/steptimer.h"
#include "sovmbase.h"

class TQSovmDemo : public TQSovmBase {
    Q_OBJECT
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString SoundFile4 MEMBER soundFile4_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQSovmDemo(QObject* owner = nullptr) : TQSovmBase(owner) {}

    void DoRun() override;
    void Stop() override;

private:
    void DemoStep();
    void afterBeep();
    void handShowsTheAnswer();
    void clicksDone();

    QString soundFile2_, soundFile3_, soundFile4_;
    bool shortDemo_ = false;

    int calls_ = 0;
    StepTimer timer_;
    // The closing narration waits for the explanation and the clicks; the step's end waits
    // for the closing narration and the hand leaving the screen.
    NarrationHandJoin beforeClosing_, beforeFinish_;
};
