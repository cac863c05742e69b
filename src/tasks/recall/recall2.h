#pragma once
// Word-list learning with spoken answers: the first list is read four times, each reading
// followed by a timed spoken recall; then an interference list is read and recalled; then,
// after a short pause and without another reading, the first list is recalled once more.
// The six recalls are recorded into "rec1.wav" ... "rec6.wav"; nothing is scored on screen.

#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

class TQRecall2 : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ClockPos READ clockPos)
    Q_PROPERTY(QString ClockText MEMBER clockText_)
    Q_PROPERTY(int RecordingTime MEMBER recordingTime_)
    Q_PROPERTY(QString Step02_SoundFile_1 MEMBER listReading1_)
    Q_PROPERTY(QString Step02_SoundFile_2 MEMBER listReading2_)
public:
    explicit TQRecall2(QObject* owner = nullptr);

    void DoRun() override;
    void Stop() override;
    // Wipes the six recordings (a session's start names this step to reset).
    void Reset() override;

    TPersRect* clockPos() const { return clockPos_; }

private:
    void announceReading();  // A
    void readList();         // B
    void prepareRecall();    // C
    void startRecall();      // D
    void recallOver();       // E
    void afterPause();       // F
    // The file of the recall after reading `trial` (0-based).
    static QString recordingOf(int trial);

    TPersRect* clockPos_;
    QString clockText_;
    int recordingTime_ = -1;
    QString listReading1_, listReading2_;

    int trial_ = 0;
    StepTimer pause_;
};
