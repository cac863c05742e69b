#pragma once
// One timed spoken answer (the verbal fluency tasks): the written instruction is shown while
// the spoken one plays; when it ends the screen clears, a clock runs for RecordingTime and
// everything said is recorded into RecordingFile.

#include "engine/frame.h"
#include "engine/percentrect.h"

#include <QStringList>

class TQPlainRecording : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ClockPos READ clockPos)
    Q_PROPERTY(QString ClockText MEMBER clockText_)
    Q_PROPERTY(QStringList InfoText MEMBER infoText_)
    Q_PROPERTY(int TextBottom MEMBER textBottom_)
    Q_PROPERTY(QString RecordingFile MEMBER recordingFile_)
    Q_PROPERTY(int RecordingTime MEMBER recordingTime_)
public:
    explicit TQPlainRecording(QObject* owner = nullptr);

    void DoRun() override;
    void SoundDone() override;
    void Reset() override;
    // A missing RecordingFile or one that is not a plain file name, as the loader reports it.
    Q_INVOKABLE QString authoringError() const;

    TPersRect* clockPos() const { return clockPos_; }

private:
    void clockFull();

    TPersRect* clockPos_;
    QString clockText_;
    QStringList infoText_;
    int textBottom_ = 60;
    QString recordingFile_;
    int recordingTime_ = 0;
};
