// The 9 by 9 symbol board: only the bottom-right block takes touches, a touch cycles a cell
// through ring, cross and blank, and the board draws editable symbols in red on a grid with
// bold lines every third cell.

#include "render.h"

#include "controls/matrixcontrol.h"

#include <gtest/gtest.h>

namespace {

// 180 x 180: every cell is 20 pixels square; cell (col, row) starts at (20 col, 20 row).
void board(TMatrixControl& matrix) { matrix.setBounds(QRect(0, 0, 180, 180)); }
QPoint cellCentre(int row, int col) { return QPoint(col * 20 + 10, row * 20 + 10); }

TEST(MatrixControl, TouchCyclesAnEditableCellThroughRingCrossAndBlank) {
    struct Case {
        QChar before, after;
    };
    const Case cases[] = {{' ', 'O'}, {'O', 'X'}, {'o', 'X'}, {'X', ' '}, {'x', ' '}, {'?', 'O'}};
    for (const Case& c : cases) {
        TMatrixControl matrix;
        board(matrix);
        matrix.SetCellAt(7, 8, c.before);
        matrix.mouseDown(cellCentre(7, 8));
        EXPECT_EQ(matrix.CellAt(7, 8), c.after) << "from '" << c.before.toLatin1() << "'";
        EXPECT_EQ(matrix.setup()[7], QString("        ") + c.after);
    }
}

TEST(MatrixControl, ThreeTouchesReturnACellToBlankAndFixedCellsIgnoreTouches) {
    TMatrixControl matrix;
    board(matrix);
    QStringList setup(9, QString(9, ' '));
    setup[0][0] = 'O';
    setup[5][8] = 'X';
    setup[8][5] = 'X';
    matrix.setSetup(setup);
    int changes = 0;
    QObject::connect(&matrix, &TMatrixControl::cellChanged, [&](int row, int col) {
        ++changes;
        EXPECT_EQ(QPoint(col, row), QPoint(6, 6));
    });

    for (const QPoint fixed : {cellCentre(0, 0), cellCentre(5, 8), cellCentre(8, 5), QPoint(119, 179)})
        matrix.mouseDown(fixed);
    EXPECT_EQ(matrix.setup(), setup);
    EXPECT_EQ(changes, 0);

    for (int i = 0; i < 3; ++i) matrix.mouseDown(cellCentre(6, 6));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(matrix.setup(), setup);
}

TEST(MatrixControl, ShortOrMissingRowsReadBlankAndArePaddedWhenWritten) {
    TMatrixControl matrix;
    board(matrix);
    matrix.setSetup({"O", "XO"});
    EXPECT_EQ(matrix.CellAt(0, 0), 'O');
    EXPECT_EQ(matrix.CellAt(0, 5), ' ');
    EXPECT_EQ(matrix.CellAt(8, 8), ' ');
    matrix.mouseDown(cellCentre(8, 7));
    ASSERT_EQ(matrix.setup().size(), 9);
    EXPECT_EQ(matrix.setup()[8], QString("       O"));
    EXPECT_EQ(matrix.setup()[1], QString("XO"));
    matrix.SetCellAt(9, 0, 'X');  // off the board: refused
    EXPECT_EQ(matrix.setup().size(), 9);
}

TEST(MatrixControl, SymbolsAreRedInTheEditableBlockAndBlackElsewhere) {
    TMatrixControl matrix;
    board(matrix);
    QStringList setup(9, QString(9, ' '));
    setup[0][0] = 'O';
    setup[8][8] = 'X';
    setup[7][7] = 'O';
    setup[1][1] = 'x';
    matrix.setSetup(setup);
    const QImage image = renderControl(matrix);

    // A ring in cell (0, 0): its outline crosses the cell's middle row 4 pixels in.
    EXPECT_EQ(pixel(image, 4, 10), colors::Black);
    EXPECT_EQ(pixel(image, 10, 10), colors::Yellow);
    EXPECT_EQ(pixel(image, 144, 150), colors::Red);  // ring at (row 7, col 7)
    EXPECT_EQ(pixel(image, 150, 150), colors::Yellow);
    // Crosses: their diagonals meet in the cell's centre.
    EXPECT_EQ(pixel(image, 30, 30), colors::Black);
    EXPECT_EQ(pixel(image, 170, 170), colors::Red);
    // An empty cell is plain yellow.
    EXPECT_EQ(pixel(image, 70, 70), colors::Yellow);
}

TEST(MatrixControl, GridHasBoldLinesEveryThirdCell) {
    TMatrixControl matrix;
    board(matrix);
    const QImage image = renderControl(matrix);
    // Thin line at x = 20 - 1, bold line (3 wide) centred on x = 60 - 1.
    EXPECT_EQ(pixel(image, 19, 50), colors::Black);
    EXPECT_EQ(pixel(image, 18, 50), colors::Yellow);
    EXPECT_EQ(pixel(image, 20, 50), colors::Yellow);
    for (int x : {58, 59, 60}) EXPECT_EQ(pixel(image, x, 50), colors::Black) << "x " << x;
    EXPECT_EQ(pixel(image, 57, 50), colors::Yellow);
    EXPECT_EQ(pixel(image, 61, 50), colors::Yellow);
    // Horizontally the same.
    for (int y : {118, 119, 120}) EXPECT_EQ(pixel(image, 50, y), colors::Black) << "y " << y;
    EXPECT_EQ(pixel(image, 50, 139), colors::Black);
    EXPECT_EQ(pixel(image, 50, 138), colors::Yellow);
    // No line along the outer edges.
    EXPECT_EQ(pixel(image, 179, 50), colors::Yellow);
}

TEST(MatrixControl, CellRedrawAfterATouchMatchesAFullRepaint) {
    // Every editable cell borders bold lines or thin ones; the refill must clear the old
    // symbol without eating into any line.
    for (int row = 6; row < 9; ++row)
        for (int col = 6; col < 9; ++col) {
            TMatrixControl matrix;
            matrix.setBounds(QRect(0, 0, 121, 113));
            matrix.SetCellAt(row, col, 'O');
            QImage image = renderControl(matrix);
            matrix.mouseDown(QPoint(col * 121 / 9 + 6, row * 113 / 9 + 6));
            ASSERT_EQ(matrix.CellAt(row, col), 'X');
            {
                QPainter painter(&image);
                matrix.paintCell(painter, row, col);
            }
            EXPECT_EQ(image, renderControl(matrix)) << "cell " << row << "," << col;
        }
}

}  // namespace
