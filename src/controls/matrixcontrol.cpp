/*
 * Keeps the board as rows of characters in setup_ and paints them through GdiCanvas. A touch is
 * mapped from control pixels to a cell, cycled, and written back with SetCellAt(), then announced
 * by invalidate() and cellChanged(). paintCell() only refills one cell and leaves the grid lines
 * alone, so it needs a board already drawn by paint().
 */
#include "matrixcontrol.h"

#include "gdicanvas.h"

#include <QPainter>
#include <QtDebug>

namespace {

bool isRing(QChar ch) { return ch == QLatin1Char('O') || ch == QLatin1Char('o'); }
bool isCross(QChar ch) { return ch == QLatin1Char('X') || ch == QLatin1Char('x'); }

}  // namespace

TMatrixControl::TMatrixControl(QObject* owner) : PaintedControl(owner) {
    // Starts as nine rows of nine blanks, so every cell reads as empty until Setup is set.
    for (int i = 0; i < kCells; ++i) setup_.append(QString(kCells, QLatin1Char(' ')));
}

void TMatrixControl::setSetup(const QStringList& rows) {
    setup_ = rows;
    invalidate();
}

QChar TMatrixControl::CellAt(int row, int col) const {
    if (row < 0 || row >= setup_.size() || col < 0 || col >= setup_[row].size()) return QLatin1Char(' ');
    return setup_[row][col];
}

void TMatrixControl::SetCellAt(int row, int col, QChar ch) {
    if (row < 0 || row >= kCells || col < 0 || col >= kCells) {
        qWarning("TMatrixControl: cell (%d, %d) is outside the board", row, col);
        return;
    }
    while (setup_.size() <= row) setup_.append(QString());
    QString& line = setup_[row];
    if (line.size() <= col) line = line.leftJustified(col + 1, QLatin1Char(' '));
    // No redraw is requested here; mouseDown() calls invalidate() after writing.
    line[col] = ch;
}

void TMatrixControl::mouseDown(QPoint local) {
    if (width() <= 0 || height() <= 0) return;
    // Integer scaling of the touch: on a 180 pixel tall control, y = 125 gives 125 * 9 / 180 = 6,
    // the first editable row.
    const int row = local.y() * kCells / height();
    const int col = local.x() * kCells / width();
    if (!isEditable(row, col) || row >= kCells || col >= kCells) return;
    const QChar now = CellAt(row, col);
    // Cycles ring, then cross, then empty; any other character, a blank included, becomes a ring.
    const QChar next = isRing(now) ? QLatin1Char('X') : isCross(now) ? QLatin1Char(' ') : QLatin1Char('O');
    SetCellAt(row, col, next);
    invalidate();
    Q_EMIT cellChanged(row, col);
}

void TMatrixControl::drawCell(GdiCanvas& canvas, int col, int row, bool highlight) const {
    const int w = width();
    const int h = height();
    int left = col * w / kCells;
    int top = row * h / kCells;
    int right = (col + 1) * w / kCells;
    int bottom = (row + 1) * h / kCells;
    if (highlight) {
        // Refill the cell, keeping clear of the bold lines on its sides.
        int l = left, t = top, r = right, b = bottom;
        // Rows and columns 0, 3 and 6 start at a bold line, and 2, 5 and 8 end at one, so the fill
        // is pulled in by a pixel on those sides.
        if (col % 3 == 0) l += 1;
        if (col % 3 == 2) r -= 1;
        if (row % 3 == 0) t += 1;
        if (row % 3 == 2) b -= 1;
        canvas.pen.visible = false;
        canvas.brush.color = colors::Yellow;
        canvas.rectangle(l, t, r, b);
    }
    left += 4;
    top += 4;
    right -= 4;
    bottom -= 4;
    canvas.pen.visible = true;
    canvas.pen.width = 2;
    canvas.pen.color = isEditable(row, col) ? colors::Red : colors::Black;
    const QChar ch = CellAt(row, col);
    if (isRing(ch)) {
        canvas.ellipse(left, top, right, bottom);
    } else if (isCross(ch)) {
        canvas.moveTo(left, top);
        canvas.lineTo(right, bottom);
        canvas.moveTo(left, bottom);
        canvas.lineTo(right, top);
    }
}

void TMatrixControl::paint(QPainter& painter) const {
    const int w = width();
    const int h = height();
    GdiCanvas canvas(painter);
    canvas.pen.visible = false;
    canvas.brush.color = colors::Yellow;
    canvas.fillRect(0, 0, w, h);
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < kCells; ++col)
            drawCell(canvas, col, row, false);
    canvas.pen.visible = true;
    canvas.pen.color = colors::Black;
    // Lines go on after the cells so the symbols never cover them. Each line sits one pixel before
    // its cell edge, for example y = 59 for the bold third line of a 180 pixel board.
    for (int i = 1; i < kCells; ++i) {
        canvas.pen.width = i % 3 == 0 ? 3 : 1;
        canvas.moveTo(0, i * h / kCells - 1);
        canvas.lineTo(w, i * h / kCells - 1);
        canvas.moveTo(i * w / kCells - 1, 0);
        canvas.lineTo(i * w / kCells - 1, h);
    }
}

void TMatrixControl::paintCell(QPainter& painter, int row, int col) const {
    GdiCanvas canvas(painter);
    drawCell(canvas, col, row, true);
}
