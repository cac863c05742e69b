#pragma once
// Word recognition choice: an item is a row of answer buttons (in the battery a real word
// beside a made-up one) under a caption. The base lays out one item; the scored test, the
// practice and the demonstration build on it.
//
// An item line is the stem, then each option preceded by ";": ";bread;glot" has an empty
// stem and two options. Option k (from 1) is shown on button k - 1.

#include "engine/frame.h"
#include "engine/percentrect.h"

#include <QStringList>

class TQChoiceBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ButtonsArea READ buttonsArea)
    Q_PROPERTY(int ButtonFontSize MEMBER buttonFontSize_)
public:
    explicit TQChoiceBase(QObject* owner = nullptr);

    // An answer button was pressed (the sender's Tag is its index); only the tests listen.
    virtual void ButtonPressed(QObject* sender) {}

    TPersRect* buttonsArea() const { return buttonsArea_; }

    // What is wrong with a stored item line (QuestionData, DemoQuestion), or nothing.
    Q_INVOKABLE virtual QString lineProblem(const QString& property, const QString& line) const;

    struct Item {
        QString stem;
        QStringList options;
    };
    static Item parseItem(const QString& line);

protected:
    // Shows the item's caption (the step's Caption with "%s" standing for the stem) and its
    // buttons; `answering` makes the buttons call ButtonPressed, otherwise they are inert.
    void ShowItem(const QString& line, bool answering);
    // The options of the item on screen.
    int optionCount() const { return optionCount_; }

private:
    TPersRect* buttonsArea_;
    int buttonFontSize_ = 0;
    int optionCount_ = 0;
};
