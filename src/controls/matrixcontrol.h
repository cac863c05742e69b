#pragma once
// TMatrixControl is the 9 by 9 symbol board of the matrix puzzle. Setup holds nine rows of
// nine characters: "O"/"o" is a ring, "X"/"x" a cross, anything else an empty cell. The
// bottom-right 3 by 3 block is the subject's to fill: a touch there cycles the cell through
// ring, cross and empty; every other cell is fixed.

#include "paintedcontrol.h"

#include <QChar>
#include <QStringList>

class GdiCanvas;

class TMatrixControl : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Setup READ setup WRITE setSetup)
public:
    static constexpr int kCells = 9;
    static constexpr int kEditableFrom = 6;  // rows and columns 6..8 form the editable block

    explicit TMatrixControl(QObject* owner = nullptr);

    const QStringList& setup() const { return setup_; }
    void setSetup(const QStringList& rows);

    // The character of a cell; a cell that Setup does not reach reads as blank.
    QChar CellAt(int row, int col) const;
    // Writes a cell back into Setup, padding short or missing rows with blanks. Cells outside
    // the board are refused.
    void SetCellAt(int row, int col, QChar ch);

    static bool isEditable(int row, int col) { return row >= kEditableFrom && col >= kEditableFrom; }

    // A touch, in control pixels: cycles an editable cell, raises changed() and cellChanged().
    void mouseDown(QPoint local);

    void paint(QPainter& painter) const override;
    // Redraws one cell in place over a painted board, as after a touch: the cell is refilled
    // without touching the grid lines, then its symbol is drawn.
    void paintCell(QPainter& painter, int row, int col) const;

Q_SIGNALS:
    // The subject changed the cell (row, col).
    void cellChanged(int row, int col);

private:
    void drawCell(GdiCanvas& canvas, int col, int row, bool highlight) const;

    QStringList setup_;
};
