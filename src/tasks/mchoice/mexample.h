#pragma once
// A practice question: a right answer goes on (through AfterCorrect when set); after a wrong
// one the buttons go inert and a "Show Answer" button reveals the right one, then
// "Continue" goes on. Nothing is recorded.

#include "mchoice.h"

class TQMExample : public TQMChoice {
    Q_OBJECT
    Q_PROPERTY(int Correct MEMBER correct_)
    Q_PROPERTY(TQTransit* AfterCorrect READ afterCorrect WRITE setAfterCorrect)
    Q_PROPERTY(TQFlash* WrongMessage READ wrongMessage WRITE setWrongMessage)
public:
    explicit TQMExample(QObject* owner = nullptr) : TQMChoice(owner) {}

    void Answered(QObject* sender) override;

    TQTransit* afterCorrect() const { return afterCorrect_; }
    void setAfterCorrect(TQTransit* v) { afterCorrect_ = v; }
    TQFlash* wrongMessage() const { return wrongMessage_; }
    void setWrongMessage(TQFlash* v) { wrongMessage_ = v; }

private:
    void OfferAnswer();
    void RevealAnswer();
    // Where "Show Answer" and "Continue" go: centred, as many percent either side as the
    // buttons' font has points.
    PercentRect extraButtonRect() const;

    int correct_ = 0;
    QPointer<TQTransit> afterCorrect_;
    QPointer<TQFlash> wrongMessage_;
};
