#pragma once
// GdiCanvas gives the painted controls the drawing vocabulary of the classic desktop canvas
// (pen, brush, font, Rectangle, Ellipse, RoundRect, Pie, FillRect, MoveTo/LineTo, TextOut)
// on top of a QPainter, with the same pixel geometry: a shape given as (left, top, right,
// bottom) leaves out its right and bottom edges, a clear pen fills one pixel less in each
// direction, a line leaves out its end point, a wide pen is centred on the outline with round
// ends, and text drawn over a solid brush gets an opaque background in the brush colour.

#include "engine/color.h"
#include "engine/font.h"

#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;

class GdiCanvas {
public:
    struct Pen {
        Color color = colors::Black;
        int width = 1;        // 0 and 1 both draw one pixel wide
        bool visible = true;  // false: the clear pen, nothing is outlined
    };
    struct Brush {
        Color color = colors::White;
        bool visible = true;  // false: the clear brush, nothing is filled
    };

    explicit GdiCanvas(QPainter& painter);

    Pen pen;
    Brush brush;

    // Font used by textOut, textWidth and textHeight.
    void setFont(const Font& font);
    void setFontName(const QString& name);
    void setFontColor(Color color) { fontColor_ = color; }

    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    void roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    // The sector of the ellipse from the ray through (x1, y1) counter-clockwise to the ray
    // through (x2, y2); equal rays give the whole ellipse.
    void pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    // Fills with the brush, no outline, right and bottom edges excluded.
    void fillRect(int left, int top, int right, int bottom);
    void moveTo(int x, int y) { position_ = QPoint(x, y); }
    void lineTo(int x, int y);
    // Text with its cell's top-left corner at (x, y).
    void textOut(int x, int y, const QString& text);
    int textWidth(const QString& text) const;
    int textHeight(const QString& text) const;

private:
    void applyPenAndBrush();

    QPainter& painter_;
    QPoint position_;
    QFont font_;
    Color fontColor_ = colors::Black;
};

// round() of the classic runtime: the integer part of v + 0.5 (toward zero).
int truncRound(double v);
