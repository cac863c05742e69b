#pragma once
// The microphone check: the subject reads an instruction, touches the continue button and
// speaks for RecordingTime ms; the recording is played back and the subject accepts it
// ("OK") or tries again ("REPEAT"), which wipes the recording and starts over.

#include "engine/answergate.h"
#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

#include <QStringList>

class TQMicrophoneTest : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList InfoText MEMBER infoText_)
    Q_PROPERTY(QStringList QuestionText MEMBER questionText_)
    Q_PROPERTY(int TextBottom MEMBER textBottom_)
    Q_PROPERTY(QString ContinueText MEMBER continueText_)
    Q_PROPERTY(TPersRect* ContinuePos READ continuePos)
    Q_PROPERTY(QString RepeatText MEMBER repeatText_)
    Q_PROPERTY(TPersRect* RepeatPos READ repeatPos)
    Q_PROPERTY(QString DoneText MEMBER doneText_)
    Q_PROPERTY(TPersRect* DonePos READ donePos)
    Q_PROPERTY(int RecordingTime MEMBER recordingTime_)
    Q_PROPERTY(QString RecordingFile MEMBER recordingFile_)
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
public:
    explicit TQMicrophoneTest(QObject* owner = nullptr);

    void DoRun() override;
    // An abort ends the recording (the file keeps what was said) and the step.
    void Stop() override;
    void Reset() override;
    // A RecordingFile that is not a plain file name, as the battery's loader reports it.
    Q_INVOKABLE QString authoringError() const;

    TPersRect* continuePos() const { return continuePos_; }
    TPersRect* repeatPos() const { return repeatPos_; }
    TPersRect* donePos() const { return donePos_; }

private:
    void offerRecording();
    void record();
    void recordingOver();
    void playBack();
    void askAccept();
    void repeat();

    QStringList infoText_, questionText_;
    int textBottom_ = 0;
    QString continueText_;
    TPersRect* continuePos_;
    QString repeatText_ = QStringLiteral("REPEAT");
    TPersRect* repeatPos_;
    QString doneText_ = QStringLiteral("OK");
    TPersRect* donePos_;
    int recordingTime_ = 0;
    QString recordingFile_;
    QString soundFile2_, soundFile3_;

    StepTimer timer_;
    AnswerGate gate_;
};
