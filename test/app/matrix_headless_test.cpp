// The matrix puzzle screen run by the station program headless with a small battery: the OK
// button's placement, the moment OK ends the step, nothing recorded, and the screen drawn
// with the board while the step runs and without it after.

#include "headlessprogram.h"

#include <QImage>

namespace {

class MatrixProgram : public HeadlessProgram {};

TEST_F(MatrixProgram, TheBoardIsFilledInAndOkEndsTheStep) {
    QStringList args = sessionBattery(QStringLiteral("Matrix"), QStringLiteral(R"(
  - name: Matrix
    class: TQMath
    Caption: Complete the pattern in the red corner.
    Puzzle: ["OXOXOXOXO", "XOXOXOXOX", "OOOXXXOOO", "XXXOOOXXX", "OXOXOXOXO", "XOXOXOXOX", "OOXXOOXXO", "XXOOXXOOX", "OXOXOX"]
    NextFrame: Done
  - name: Done
    class: TQInfo
    Caption: Done
    Timeout: 3000
    ButtonVisible: false
)"));
    const QString during = work.filePath(QStringLiteral("board.png")), after = work.filePath(QStringLiteral("after.png"));
    args << QStringLiteral("--screenshot") << QStringLiteral("1800:") + during << QStringLiteral("--screenshot")
         << QStringLiteral("2500:") + after;
    // Two taps on the bottom-right cell (blank, then a ring, then a cross), then OK.
    const RunResult r = run(args, QStringLiteral("1000 touch 66 80\n1500 touch 66 80\n2000 touch 50 95\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(r.log, QStringList({
                         QStringLiteral("9h 0m 0s 1ms (0)\tStopPlay Default"),
                         QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Start\"."),
                         QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Matrix\"."),
                         // 40..60 % by 90..100 % of 1024 by 768.
                         QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"OK\" at 409, 691 of size 205 by 77."),
                         QStringLiteral("9h 0m 0s 1ms (0)\tMatrix.Date = 05/01/2026"),
                         QStringLiteral("9h 0m 0s 1ms (0)\tMatrix.Time = 09:00:00"),
                         QStringLiteral("9h 0m 1s 0ms (999)\tTouch at (675, 614)."),
                         QStringLiteral("9h 0m 1s 50ms (50)\tRelease at (675, 614)."),
                         QStringLiteral("9h 0m 1s 500ms (450)\tTouch at (675, 614)."),
                         QStringLiteral("9h 0m 1s 550ms (50)\tRelease at (675, 614)."),
                         QStringLiteral("9h 0m 2s 0ms (450)\tTouch at (512, 729)."),
                         QStringLiteral("9h 0m 2s 0ms (0)\tGo to frame: \"Done\"."),
                         QStringLiteral("9h 0m 2s 50ms (50)\tRelease at (512, 729)."),
                         QStringLiteral("9h 0m 5s 0ms (2950)\tStopPlay Default"),
                     }));
    // Only the session's date and time: the board itself is not recorded.
    EXPECT_EQ(r.results, QStringList({QStringLiteral("Matrix\tDate\t05/01/2026"), QStringLiteral("Matrix\tTime\t09:00:00")}));
    // The board fills 30..70 % by 5..85 % with yellow cells while the step runs, and is gone after.
    const QImage board(during), next(after);
    ASSERT_FALSE(board.isNull());
    ASSERT_FALSE(next.isNull());
    const QPoint cellCorner(310, 41);  // inside the top-left cell, clear of its symbol
    EXPECT_EQ(board.pixelColor(cellCorner), QColor(Qt::yellow));
    EXPECT_NE(next.pixelColor(cellCorner), QColor(Qt::yellow));
}

}  // namespace
