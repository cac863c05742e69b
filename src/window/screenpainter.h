#pragma once
// Draws the test window's screen model. The real window paints with it and headless runs
// take their screenshots with it, so both show the same pixels.

#include "host/screenmodel.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <deque>
#include <utility>
#include <vector>

class QPainter;

// Map the battery's face names (Arial, MS Sans Serif) to fonts this station has.
void installFontSubstitutes();

// The battery's text sizes are those of a 1024 by 768 window; the controls are placed in
// percent of the window, and their text grows and shrinks with it by this factor (the
// smaller of the two directions, so text that fits at 1024 by 768 fits everywhere).
double textScale(QSize window);

// WCAG 2 relative luminance and contrast ratio (1 to 21) of two colours.
double relativeLuminance(QColor c);
double contrastRatio(QColor a, QColor b);
// A shape stands out from what surrounds it at this ratio or more.
constexpr double kShapeContrast = 3.0;

// One text of the window as it is drawn: the control it belongs to, the box it is laid out
// in, and how.
struct ScreenText {
    QString control;  // "Memo1", "Memo2", "Button1", "DigitMemo0", "FieldLabel1", "Edit1", "WhiteCard", "Flash"
    QRect box;
    int flags = 0;  // Qt alignment and word wrap
    QFont font;
    QColor color;
    QString text;
    // Drawn round the letters when their colour is one the window swallows; invalid: none.
    QColor outline = QColor();
};
// The visible, non-empty texts of the window's own controls, bottom to top.
std::vector<ScreenText> screenTexts(const ScreenModel& model);
// Where the flash window is drawn: its stored size, grown with the text it holds.
QRect flashRect(const ScreenModel& model);

// `withHand` false leaves the demonstration hand out (to look at what lies under it).
void paintScreen(QPainter& painter, const ScreenModel& model, bool withHand = true);
QImage renderScreen(const ScreenModel& model, bool withHand = true);

// Large letters (a digit, the white card's caption) copied from an image made beforehand: Qt
// draws letters this large as outlines, anew at every frame. The copy gives the very pixels
// of drawing them.
class TextImages {
public:
    // Draws `text`: from its image when its letters are large and the image is made; straight
    // otherwise.
    void draw(QPainter& painter, const ScreenText& text);
    // Makes one image of a large text drawn straight, or of one likely to come (the other
    // digits in the look of a digit shown); false when none is left to make.
    bool prepareNext();
    bool hasWorkAhead() const { return !ahead_.empty(); }

private:
    struct Prepared {
        QImage image;
        QPoint offset;  // of the image's corner from the text's box
    };
    QHash<QByteArray, Prepared> images_;
    // Texts (boxes at the origin) whose images are to be made, with the device pixel ratio
    // of the screen that shows them.
    std::deque<std::pair<ScreenText, double>> ahead_;
};

// What a window last drew of the screen model, item by item (a button, a digit, a spot, the
// hand...): what each one shows and every pixel it may touch. With it the window redraws only
// the part of the screen that changed: a lit target or a new digit costs its own few
// thousand pixels, not the whole screen.
class DrawnScreen {
public:
    // Brings the record up to `model` and returns the area whose pixels change: the old and
    // new places of every item that shows something else, moved, came or went. The first
    // call returns the whole screen. The painted controls' drawing inside their bounds is not
    // compared: they report it through their changed signal.
    QRegion refresh(const ScreenModel& model);
    // Draws the items of `model` that reach into `region`, with the hand, as a whole-screen
    // paint would draw them there; the painter is clipped to `region`. Refresh first.
    void paint(QPainter& painter, const ScreenModel& model, const QRegion& region);
    // Prepares one image of what may be drawn next, as TextImages::prepareNext.
    bool prepareNext() { return texts_.prepareNext(); }
    bool hasWorkAhead() const { return texts_.hasWorkAhead(); }

private:
    struct Item {
        QByteArray look;
        QRect extent;
    };
    std::vector<Item> items_;
    TextImages texts_;
};
