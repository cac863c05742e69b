#pragma once
// The narrated circle-linking demonstration: the hand links the first six circles, touches a
// circle out of turn (the error sound plays), then links the next two and leaves. The trail
// takes no touches. With fewer circles the hand does what the circles allow.

#include "engine/narration.h"
#include "satbase.h"

class TQSATdemo : public TQSATbase {
    Q_OBJECT
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString SoundFile4 MEMBER soundFile4_)
    Q_PROPERTY(QString SoundFile5 MEMBER soundFile5_)
    Q_PROPERTY(QString SoundFile6 MEMBER soundFile6_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQSATdemo(QObject* owner = nullptr) : TQSATbase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

private:
    void startLinking();
    void linkStep();
    void tapAndLink(Handler then);
    void demonstrateError();
    void correct();
    void correctStep(int left);
    void closing();
    void endShort();

    QString soundFile2_, soundFile3_, soundFile4_, soundFile5_, soundFile6_;
    bool shortDemo_ = false;

    int circles_ = 0;
    int target_ = 0;  // the next circle the hand goes to
    int linked_ = 0;  // circles the hand has linked
    NarrationHandJoin join_;
};
