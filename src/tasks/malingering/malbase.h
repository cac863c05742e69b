#pragma once
// The effort check: a yellow card of four digits, a blank pause, then a white card of five
// digits laid out like the five spots of a die; the subject taps one of the five that was
// on the first card. Four of the five are right, so a low score marks poor effort. The
// base draws both cards and holds their geometry, colours and messages.
//
// An item line is ten characters: the first card's four digits, a separator, the second
// card's five digits ("5074-74850").

#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"

class TQMalBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* CardOnePos READ cardOnePos)
    Q_PROPERTY(Color CardOneColor MEMBER cardOneColor_)
    Q_PROPERTY(TPersRect* CardTwoPos READ cardTwoPos)
    Q_PROPERTY(Color CardTwoColor MEMBER cardTwoColor_)
    Q_PROPERTY(TPersRect* MessagePos READ messagePos)
    Q_PROPERTY(QString MessageOne MEMBER messageOne_)
    Q_PROPERTY(QString MessageTwo MEMBER messageTwo_)
public:
    static constexpr int kLineLength = 10;

    explicit TQMalBase(QObject* owner = nullptr);

    TPersRect* cardOnePos() const { return cardOnePos_; }
    TPersRect* cardTwoPos() const { return cardTwoPos_; }
    TPersRect* messagePos() const { return messagePos_; }

    // What is wrong with a stored item line (Sequences, Example), or nothing.
    Q_INVOKABLE QString lineProblem(const QString& property, const QString& line) const;
    // Whether the digit on label `label` of the second card is one of the first card's.
    static bool isRight(const QString& line, int label);
    // The character of the second card on label `label` (0..4), empty past the line's end.
    static QString cardTwoDigit(const QString& line, int label) { return line.mid(5 + label, 1); }

protected:
    void ShowCardOne(const QString& line);
    // `onClick` none shows the card inert.
    void ShowCardTwo(const QString& line, Handler onClick);

private:
    TPersRect* cardOnePos_;
    Color cardOneColor_ = colors::Yellow;
    TPersRect* cardTwoPos_;
    Color cardTwoColor_ = colors::White;
    TPersRect* messagePos_;
    QString messageOne_, messageTwo_;
};
