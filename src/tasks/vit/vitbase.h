#pragma once
// Word interference: a colour name printed in an ink colour, and four answer buttons naming
// the colours. The base holds the colour table, how an item line is read, the word display
// and the row of buttons.

#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"

#include <QObject>
#include <QPoint>

// Which button is the right one: the word written (Text) or the colour of its ink (Color).
class VITAnswer : public QObject {
    Q_OBJECT
public:
    enum Answer { Text, Color };
    Q_ENUM(Answer)
};

class TQVITbase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ButtonsPos READ buttonsPos)
    Q_PROPERTY(TPersRect* WordPos READ wordPos)
public:
    explicit TQVITbase(QObject* owner = nullptr);

    TPersRect* buttonsPos() const { return buttonsPos_; }
    TPersRect* wordPos() const { return wordPos_; }

    // The colour table, in button order.
    static constexpr int kColours = 4;
    static QString colourName(int index);
    static ::Color colourValue(int index);

    // An item line "ink-word" ("blue-yellow": the word "yellow" in blue ink) as table indices;
    // a part naming no colour of the table counts as the first, "red".
    struct Item {
        int ink = 0;
        int word = 0;
    };
    static Item parseItem(const QString& line);
    // The index of the right button for `item`.
    static int rightIndex(const Item& item, VITAnswer::Answer answer) {
        return answer == VITAnswer::Color ? item.ink : item.word;
    }

protected:
    // Shows the word of `line` in its ink; remembers the item as current().
    void ShowWord(const QString& line);
    // The four buttons in the ButtonsPos row, three units wide with one unit between; with no
    // handler they stay up but inert.
    void ShowButtons(Handler onClick);
    PercentRect buttonRect(int index) const;
    // Where a demonstration hand presses button `index`, in percent.
    QPoint buttonPoint(int index) const;
    const Item& current() const { return current_; }

private:
    TPersRect* buttonsPos_;
    TPersRect* wordPos_;
    Item current_;
};
