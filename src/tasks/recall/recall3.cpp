/*
 * Runs the delayed part of word-list learning as a chain of sound-end and timer handlers. It waits
 * 5 s after Sounds\\B.wav, then records a timed recall into rec7.wav. A yes/no recognition of
 * WordsRecognise follows, then the reading of each WordsAll word, each recorded into its own file
 * for 5 s. recognise_ and reading_ are the two lists cut at their first empty entry, taken once
 * per run. index_ walks first one list, then the other, and is reset before each.
 */
#include "recall3.h"

#include "engine/dialogs.h"
#include "engine/sender.h"
#include "recordingfile.h"

namespace {
const QString kDelayedRecording = QStringLiteral("rec7.wav");
constexpr int kPauseBeforeRecallMs = 5000;
constexpr int kReadingMs = 5000;
const PercentRect kCard{5, 5, 95, 40};
const PercentRect kWord{5, 15, 95, 30};
const PercentRect kYes{20, 70, 40, 80};
const PercentRect kNo{60, 70, 80, 80};
// recognitionAnswer compares the sender's tag with kYesButton; any other tag is written as "no".
constexpr int kYesButton = 0, kNoButton = 1;
}  // namespace

TQRecall3::TQRecall3(QObject* owner) : TQFrame(owner), clockPos_(new TPersRect(80, 0, 100, 20, this)) {}

// "apple" gives "Recapple.wav"; "a/b" gives "Reca/b.wav", which has a separator, so the result is
// empty.
QString TQRecall3::readingFileOf(const QString& word) {
    const QString name = QStringLiteral("Rec%1.wav").arg(word);
    return isPlainFileName(name) ? name : QString();
}

void TQRecall3::Reset() {
    if (!host()) return;
    ClearRecordingFile(host(), kDelayedRecording);
    clearReadingFiles();
}

void TQRecall3::clearReadingFiles() {
    // Cut at the first empty entry, the same way a run reads the list.
    for (const QString& word : wordsUpToBlank(wordsAll_))
        if (const QString file = readingFileOf(word); !file.isEmpty()) ClearRecordingFile(host(), file);
}

// Cut at the first empty entry, so a word after a blank line is never checked.
QStringList TQRecall3::unrecordableWords() const {
    QStringList bad;
    for (const QString& word : wordsUpToBlank(wordsAll_))
        if (readingFileOf(word).isEmpty()) bad << word;
    return bad;
}

QString TQRecall3::authoringError() const {
    const QStringList bad = unrecordableWords();
    if (bad.isEmpty()) return QString();
    return QStringLiteral("the WordsAll words %1 cannot name a recording file (no folder separators, \"..\" or drives)")
        .arg(bad.join(QStringLiteral(", ")));
}

void TQRecall3::reportUnrecordableWords() {
    const QStringList bad = unrecordableWords();
    if (bad.isEmpty()) return;
    const QString text = QStringLiteral("%1: these words cannot name a recording and are shown without one: %2")
                             .arg(Name(), bad.join(QStringLiteral(", ")));
    host()->Log(text);
    // The error is both logged and shown, so the run goes on only after the operator acknowledges
    // it.
    host()->dialogs().message(text, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
}

void TQRecall3::DoRun() {
    TQFrame::DoRun();
    gate_.close();
    // Copies taken at the start of the run, so index_ walks lists that stay fixed for the whole
    // run.
    recognise_ = wordsUpToBlank(wordsRecognise_);
    reading_ = wordsUpToBlank(wordsAll_);
    reportUnrecordableWords();
    host()->PlayFile(QStringLiteral("Sounds\\B.wav"), std::nullopt, Handler(this, &TQRecall3::pauseBeforeRecall));
}

void TQRecall3::pauseBeforeRecall() {
    // Five seconds after Sounds\\B.wav ends, the recall is announced.
    timer_.start(host()->scheduler(), kPauseBeforeRecallMs, [this] { announceRecall(); });
}

void TQRecall3::announceRecall() {
    timer_.kill();
    host()->SetMemo(QStringLiteral("About 30 minutes ago a list of words was read to you four times.\\nSay as many words "
                                   "of that first list as you can remember, in any order. Start now."),
                    50);
    host()->PlayFile(QStringLiteral("Sounds\\C.wav"), std::nullopt, Handler(this, &TQRecall3::startRecall));
    // The file is wiped while Sounds\\C.wav plays, before startRecall records into it.
    ClearRecordingFile(host(), kDelayedRecording);
}

void TQRecall3::startRecall() {
    host()->ClearScreen();
    // Whole seconds by integer division: 30000 gives a 30-second clock.
    host()->SetClock(clockText_, clockPos_->rect(), 0, recordingTime_ / 1000);
    host()->StartClock(Handler(this, &TQRecall3::recallOver));
    RecordInto(host(), kDelayedRecording);
}

void TQRecall3::recallOver() {
    host()->StopRecording();
    host()->ClearScreen();
    // index_ is reset inside the handler, so recognition starts only when Sounds\\D.wav has ended.
    host()->PlayFile(QStringLiteral("Sounds\\D.wav"), std::nullopt, Handler(this, [this](QObject*) {
        index_ = 0;
        showRecognitionWord();
    }));
    host()->SetMemo(QStringLiteral("Words will now be shown one at a time.\\nFor each one, touch Yes if it was in the "
                                   "first list and No if it was not. Begin now."),
                    50);
}

void TQRecall3::showWord(const QString& word) {
    host()->SetWhiteCard(kCard, colors::White);
    host()->ShowDigit(0, word, kWord, Handler(), colors::Black);
}

void TQRecall3::showRecognitionWord() {
    // When every word has been answered, or WordsRecognise is empty, the reading part begins.
    if (index_ >= recognise_.size()) {
        announceReading();
        return;
    }
    host()->ClearScreen();
    showWord(recognise_.at(index_));
    // Both buttons share one handler, and the sender's tag tells them apart.
    const Handler answer(this, &TQRecall3::recognitionAnswer);
    host()->SetButton(kYesButton, QStringLiteral("Yes"), kYes, answer, 0, colors::Black);
    host()->SetButton(kNoButton, QStringLiteral("No"), kNo, answer, 0, colors::Black);
    gate_.open();
}

void TQRecall3::recognitionAnswer(QObject* sender) {
    if (!gate_.take()) return;
    const int button = senderTag(sender);
    // Keys count from 1: the first recognition word is written as "1".
    host()->WriteResult(QString::number(index_ + 1), button == kYesButton ? QStringLiteral("yes") : QStringLiteral("no"));
    ++index_;
    showRecognitionWord();
}

void TQRecall3::announceReading() {
    host()->ClearScreen();
    host()->SetMemo(QStringLiteral("Each word of the lists will now be shown.\\nSay it once, clearly, in your natural "
                                   "voice. Starting now."),
                    50);
    host()->PlayFile(QStringLiteral("Sounds\\E.wav"), std::nullopt, Handler(this, &TQRecall3::showReadingWord));
    // All reading files are wiped before the first word is recorded.
    clearReadingFiles();
    index_ = 0;
}

void TQRecall3::showReadingWord() {
    host()->ClearScreen();
    // After the last word, Sounds\\A.wav plays and its end finishes the step.
    if (index_ >= reading_.size()) {
        host()->PlayFile(QStringLiteral("Sounds\\A.wav"), std::nullopt, Handler(this, [this](QObject*) { Finish(); }));
        return;
    }
    const QString word = reading_.at(index_);
    showWord(word);
    // A word that cannot name a file is still shown for its 5 seconds, only without a recording.
    if (const QString file = readingFileOf(word); !file.isEmpty()) {
        ClearRecordingFile(host(), file);
        // RecordSound is called directly because readingFileOf has already checked the name.
        host()->RecordSound(file);
    }
    // Each word stays 5000 ms whether or not it is being recorded.
    timer_.start(host()->scheduler(), kReadingMs, [this] { readingOver(); });
}

void TQRecall3::readingOver() {
    timer_.kill();
    // Recording is stopped for every word, including one that was shown without a recording.
    host()->StopRecording();
    ++index_;
    showReadingWord();
}

void TQRecall3::Stop() {
    timer_.kill();
    gate_.close();
    TQFrame::Stop();
}
