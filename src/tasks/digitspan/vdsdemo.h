#pragma once
// The narrated digit span demonstration: an example sequence is shown, the keypad comes up
// and the demonstration hand taps the example back (backwards when Reversed) while the
// narration explains.

#include "engine/narration.h"
#include "vdsbase.h"

class TQVDSdemo : public TQVDSbase {
    Q_OBJECT
    Q_PROPERTY(QString ExampleSequence MEMBER exampleSequence_)
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString SoundFile4 MEMBER soundFile4_)
    Q_PROPERTY(QString SoundFile5 MEMBER soundFile5_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQVDSdemo(QObject* owner = nullptr) : TQVDSbase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void exampleShown();
    void showKeypadAndExplain();
    void typeTheExample();
    void handStep();
    void closing();
    // The digit the hand presses at the current hand position.
    int digitToPress() const;

    QString exampleSequence_;
    QString soundFile2_, soundFile3_, soundFile4_, soundFile5_;
    bool shortDemo_ = false;

    int handPosition_ = 1;
    NarrationHandJoin join_;
};
