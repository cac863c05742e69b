#pragma once
// The word recognition practice: the test's items and results, plus right/wrong feedback
// against an answer key and a tally of each answered item for the practice's judge.

#include "choice.h"

class TQChoiceExample : public TQChoice {
    Q_OBJECT
    Q_PROPERTY(QStringList AnswerData MEMBER answerData_)
    Q_PROPERTY(TQFlash* OnCorrect READ onCorrect WRITE setOnCorrect)
    Q_PROPERTY(TQFlash* OnWrong READ onWrong WRITE setOnWrong)
public:
    explicit TQChoiceExample(QObject* owner = nullptr) : TQChoice(owner) {}

    void DoRun() override;
    void ButtonPressed(QObject* sender) override;
    // Adds the number of right answers under "Correct".
    void WriteResults() override;
    QString lineProblem(const QString& property, const QString& line) const override;

    TQFlash* onCorrect() const { return onCorrect_; }
    void setOnCorrect(TQFlash* v) { onCorrect_ = v; }
    TQFlash* onWrong() const { return onWrong_; }
    void setOnWrong(TQFlash* v) { onWrong_ = v; }

private:
    // The right option of item `index` (0-based); 0 when the key has no number for it.
    int expectedOption(int index) const;

    QStringList answerData_;
    QPointer<TQFlash> onCorrect_;
    QPointer<TQFlash> onWrong_;
    int correctCount_ = 0;
};
