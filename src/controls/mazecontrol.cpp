/*
 * Keeps one colour per cell of a square board in cells_, row by row, and draws each cell as a disc
 * centred in its cell of the largest square that fits the control. Changing Rows or CircleFill
 * rebuilds the whole array in CircleFill and discards cell colours set before. SetCell changes one
 * entry, then emits cellChanged() and changed(). paint() fills the board square, then calls
 * paintCell() for each cell.
 */
#include "mazecontrol.h"

#include "gdicanvas.h"

#include <QPainter>
#include <QtDebug>

TMazeControl::TMazeControl(QObject* owner) : PaintedControl(owner) { fill(circleFill_); }

void TMazeControl::fill(Color c) { cells_ = QVector<Color>(rows_ * rows_, c); }

void TMazeControl::setRadius(int v) {
    radius_ = v;
    invalidate();
}

void TMazeControl::setBackground(Color c) {
    background_ = c;
    invalidate();
}

void TMazeControl::setRows(int v) {
    if (v < 0) {
        qWarning("TMazeControl: %d rows refused, the board keeps %d", v, rows_);
        return;
    }
    rows_ = v;
    fill(circleFill_);
    invalidate();
}

void TMazeControl::setCircleFill(Color c) {
    circleFill_ = c;
    fill(c);
    invalidate();
}

void TMazeControl::SetCell(int column, int row, Color color) {
    if (!onBoard(column, row)) {
        qWarning("TMazeControl: cell (%d, %d) is outside the %d by %d board", column, row, rows_, rows_);
        return;
    }
    // Row-major index: on an 8-row board, column 3 of row 2 is entry 19.
    cells_[row * rows_ + column] = color;
    Q_EMIT cellChanged(column, row);
    invalidate();
}

Color TMazeControl::cell(int column, int row) const {
    return onBoard(column, row) ? cells_[row * rows_ + column] : circleFill_;
}

QRect TMazeControl::boardRect() const {
    const int w = width();
    const int h = height();
    // A tall control centres the square vertically: 400 by 600 gives (0, 100, 400, 400).
    if (h > w) return QRect(0, (h - w) / 2, w, w);
    return QRect((w - h) / 2, 0, h, h);
}

QRect TMazeControl::circleRect(int column, int row) const {
    const QRect board = boardRect();
    const int side = board.width();
    // Centres fall at odd multiples of half a cell. The radius is half a cell times Radius
    // percent: side 400, 8 rows and Radius 80 give r = 400 * 80 / 16 / 100 = 20, with the first
    // centre 25 pixels in.
    const int cx = board.left() + side * (2 * column + 1) / (2 * rows_);
    const int cy = board.top() + side * (2 * row + 1) / (2 * rows_);
    const int r = side * radius_ / (2 * rows_) / 100;
    return QRect(QPoint(cx - r, cy - r), QPoint(cx + r, cy + r));
}

void TMazeControl::paintCell(QPainter& painter, int column, int row) const {
    if (!onBoard(column, row)) return;
    GdiCanvas canvas(painter);
    canvas.pen.visible = false;
    canvas.brush.color = cells_[row * rows_ + column];
    const QRect r = circleRect(column, row);
    canvas.ellipse(r.left(), r.top(), r.right(), r.bottom());
}

void TMazeControl::paint(QPainter& painter) const {
    GdiCanvas canvas(painter);
    const QRect board = boardRect();
    canvas.brush.color = background_;
    canvas.fillRect(board.left(), board.top(), board.left() + board.width(), board.top() + board.height());
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < rows_; ++column) paintCell(painter, column, row);
}
