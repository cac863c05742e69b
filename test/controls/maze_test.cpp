// The maze board: a centred square of circles, one colour per cell, changed one cell at a time.

#include "render.h"

#include "controls/mazecontrol.h"

#include <gtest/gtest.h>

namespace {

// The side is the smaller of width and height, centred on the other axis. For 200 x 160 the side
// is 160 and the left offset is (200 - 160) / 2 = 20.
TEST(MazeControl, BoardIsTheLargestCentredSquareWithACircleInEveryCell) {
    struct Case {
        QSize size;
        QRect board;
    };
    const Case cases[] = {
        {{200, 160}, {20, 0, 160, 160}},   // wider than tall
        {{160, 200}, {0, 20, 160, 160}},   // taller than wide
        {{160, 160}, {0, 0, 160, 160}},
    };
    for (const Case& c : cases) {
        TMazeControl maze;
        maze.setBounds(QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(maze.boardRect(), c.board);
        const QImage image = renderControl(maze);
        const QPoint origin = c.board.topLeft();
        // 8 cells of 20 pixels; circles 80 % of a cell: radius 8 around each cell's centre.
        EXPECT_EQ(pixel(image, origin + QPoint(10, 10)), Color(0x0000FF));
        EXPECT_EQ(pixel(image, origin + QPoint(150, 150)), Color(0x0000FF));
        EXPECT_EQ(pixel(image, origin + QPoint(0, 0)), colors::White);       // board corner
        // (20, 10) lies on the border of cells 0 and 1, 10 pixels from both centres, so it falls
        // outside either radius-8 circle.
        EXPECT_EQ(pixel(image, origin + QPoint(20, 10)), colors::White);     // between circles
        EXPECT_EQ(pixel(image, origin + QPoint(159, 159)), colors::White);
        if (c.board.left() > 0) EXPECT_EQ(pixel(image, c.board.left() - 1, 10), backdrop());
        if (c.board.top() > 0) EXPECT_EQ(pixel(image, 10, c.board.top() - 1), backdrop());
    }
}

// SetCell takes column then row. It emits cellChanged once with those numbers, and column 2, row 7
// is centred at (50, 150) on a 160-pixel board of 20-pixel cells.
TEST(MazeControl, SetCellColoursOneCircleAndAsksForItsRedraw) {
    TMazeControl maze;
    maze.setBounds(QRect(0, 0, 160, 160));
    QList<QPoint> redrawn;
    QObject::connect(&maze, &TMazeControl::cellChanged, [&](int column, int row) { redrawn << QPoint(column, row); });

    maze.SetCell(2, 7, colors::Yellow);
    EXPECT_EQ(redrawn, QList<QPoint>{QPoint(2, 7)});
    // Painting by hand onto the backdrop shows that paint alone draws the board. The same image
    // then receives the single-cell redraw.
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(kBackdrop);
    {
        QPainter painter(&image);
        maze.paint(painter);
    }
    EXPECT_EQ(pixel(image, 50, 150), colors::Yellow);  // column 2, row 7
    EXPECT_EQ(pixel(image, 150, 50), Color(0x0000FF));  // column 7, row 2 untouched

    // Redrawing the one circle in place gives the same board as a full repaint.
    maze.SetCell(5, 1, colors::Black);
    {
        QPainter painter(&image);
        // paintCell redraws only cell (5, 1) on top of the old picture. Matching a full render
        // means it covers the whole old circle and leaves no other pixel changed.
        maze.paintCell(painter, 5, 1);
    }
    EXPECT_EQ(image, renderControl(maze));
}

// Valid indices run from 0 to 7 on the default 8-row board. Each probe goes one step past an edge,
// so no signal fires and the picture is unchanged.
TEST(MazeControl, CellsOutsideTheBoardAreRefused) {
    TMazeControl maze;
    maze.setBounds(QRect(0, 0, 160, 160));
    const QImage before = renderControl(maze);
    int redraws = 0;
    QObject::connect(&maze, &TMazeControl::cellChanged, [&] { ++redraws; });
    for (const QPoint cell : {QPoint(8, 0), QPoint(0, 8), QPoint(-1, 3), QPoint(3, -1)})
        maze.SetCell(cell.x(), cell.y(), colors::Black);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(renderControl(maze), before);
}

// On a 100-pixel board, setRows(5) gives 20-pixel cells and resets every cell to the default blue.
// Cell (4, 4) is centred at (90, 90) and shows the new circle fill even after being set black.
TEST(MazeControl, RowsAndCircleFillResetEveryCell) {
    TMazeControl maze;
    maze.setBounds(QRect(0, 0, 100, 100));
    maze.SetCell(1, 1, colors::Black);
    maze.setRows(5);
    EXPECT_EQ(maze.rows(), 5);
    EXPECT_EQ(maze.cell(1, 1), Color(0x0000FF));
    EXPECT_EQ(maze.cell(4, 4), Color(0x0000FF));

    maze.SetCell(4, 4, colors::Black);
    maze.setCircleFill(colors::Lime);
    maze.setBackground(colors::Silver);
    const QImage image = renderControl(maze);
    EXPECT_EQ(pixel(image, 90, 90), colors::Lime);
    EXPECT_EQ(pixel(image, 0, 0), colors::Silver);

    // A negative row count is ignored and the board keeps 5 rows. A count of 0 is accepted and
    // leaves only the background.
    maze.setRows(-2);
    EXPECT_EQ(maze.rows(), 5);
    maze.setRows(0);
    EXPECT_EQ(pixel(renderControl(maze), 50, 50), colors::Silver);  // an empty board
}

}  // namespace
