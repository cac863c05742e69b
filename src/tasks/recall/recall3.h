#pragma once
// The delayed part of word-list learning: a timed spoken recall of the first list (recorded
// into "rec7.wav"), a yes/no recognition of words shown one at a time (the only results of
// the family: key "1", "2", ... with "yes" or "no"), and the reading aloud of every list
// word, each recorded into "Rec" + word + ".wav".

#include "engine/answergate.h"
#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

#include <QStringList>

class TQRecall3 : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ClockPos READ clockPos)
    Q_PROPERTY(QString ClockText MEMBER clockText_)
    Q_PROPERTY(int RecordingTime MEMBER recordingTime_)
    Q_PROPERTY(QStringList WordsAll MEMBER wordsAll_)
    Q_PROPERTY(QStringList WordsRecognise MEMBER wordsRecognise_)
public:
    explicit TQRecall3(QObject* owner = nullptr);

    void DoRun() override;
    void Stop() override;
    // Wipes "rec7.wav" and the reading of every word.
    void Reset() override;

    TPersRect* clockPos() const { return clockPos_; }
    // A word of WordsAll that cannot name its recording, as the battery's loader reports it.
    Q_INVOKABLE QString authoringError() const;
    // The file a word read aloud is recorded into, or empty when the word cannot name a file
    // of the data folder (a folder separator or ".." in it: an authoring error).
    static QString readingFileOf(const QString& word);

private:
    void pauseBeforeRecall();
    void announceRecall();
    void startRecall();
    void recallOver();
    void showRecognitionWord();
    void recognitionAnswer(QObject* sender);
    void announceReading();
    void showReadingWord();
    void readingOver();
    void showWord(const QString& word);
    void clearReadingFiles();
    // Words of WordsAll whose reading cannot be recorded.
    QStringList unrecordableWords() const;
    // Tells the operator once per run about them (a battery set up in code; a loaded one is
    // refused at loading).
    void reportUnrecordableWords();

    TPersRect* clockPos_;
    QString clockText_;
    int recordingTime_ = -1;
    QStringList wordsAll_, wordsRecognise_;

    int index_ = 0;
    QStringList recognise_, reading_;  // the lists as this run reads them
    StepTimer timer_;
    AnswerGate gate_;
};
