#pragma once
// TMazeControl is the maze board: Rows by Rows coloured circles on a square background. The
// maze test colours the start, the finish and the cursor cell one circle at a time.

#include "paintedcontrol.h"

#include "engine/color.h"

#include <QVector>

class TMazeControl : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(int Radius READ radius WRITE setRadius)
    Q_PROPERTY(Color Background READ background WRITE setBackground)
    Q_PROPERTY(int Rows READ rows WRITE setRows)
    Q_PROPERTY(Color CircleFill READ circleFill WRITE setCircleFill)
public:
    explicit TMazeControl(QObject* owner = nullptr);

    // Circle diameter in percent of a cell's side.
    int radius() const { return radius_; }
    void setRadius(int v);
    Color background() const { return background_; }
    void setBackground(Color c);
    int rows() const { return rows_; }
    // A new size gives a board of that size with every cell in CircleFill. A negative size is
    // refused.
    void setRows(int v);
    Color circleFill() const { return circleFill_; }
    // Sets every cell to this colour.
    void setCircleFill(Color c);

    // Colours one cell and redraws its circle (cellChanged()); a cell outside the board is
    // refused.
    void SetCell(int column, int row, Color color);
    // The colour of a cell, or CircleFill outside the board.
    Color cell(int column, int row) const;

    // The board square, and the box a cell's circle is drawn in: centre +- radius, so
    // right() and bottom() are the box's right and bottom edges. Control pixels.
    QRect boardRect() const;
    QRect circleRect(int column, int row) const;

    void paint(QPainter& painter) const override;
    // Draws one circle in place over a painted board.
    void paintCell(QPainter& painter, int column, int row) const;

Q_SIGNALS:
    void cellChanged(int column, int row);

private:
    bool onBoard(int column, int row) const { return column >= 0 && row >= 0 && column < rows_ && row < rows_; }
    void fill(Color c);

    int radius_ = 80;
    Color background_{0xFFFFFF};
    int rows_ = 8;
    Color circleFill_{0x0000FF};
    QVector<Color> cells_;  // row by row
};
