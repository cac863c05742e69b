// The canvas primitives reproduce the classic desktop's pixel geometry: boxes leave out their
// right and bottom edges, a clear pen fills one pixel less, lines leave out their end point.

#include "render.h"

#include "controls/gdicanvas.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Each test paints onto a fresh 20 x 20 image filled with the backdrop, so any pixel that differs
// from the backdrop was put there by the callback through the GdiCanvas wrapped around the
// painter.
QImage draw(const std::function<void(GdiCanvas&)>& paint) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(kBackdrop);
    QPainter painter(&image);
    GdiCanvas canvas(painter);
    paint(canvas);
    return image;
}

// The columns of row y that differ from the backdrop, as [first, last].
std::pair<int, int> paintedSpan(const QImage& image, int y) {
    // Both ends stay -1 when the row holds no painted pixel, which is how the line test checks
    // that row 4 is empty.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (pixel(image, x, y) != backdrop()) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

// rectangle(2, 2, 10, 10) covers columns 2 to 9: the outline lies on columns 2 and 9, the yellow
// brush fills between them, and row 10 stays untouched.
TEST(GdiCanvas, RectangleOutlineAndFillLeaveOutTheRightAndBottomEdge) {
    const QImage outlined = draw([](GdiCanvas& c) {
        c.brush.color = colors::Yellow;
        c.rectangle(2, 2, 10, 10);
    });
    EXPECT_EQ(paintedSpan(outlined, 5), std::make_pair(2, 9));
    EXPECT_EQ(pixel(outlined, 2, 5), colors::Black);
    EXPECT_EQ(pixel(outlined, 9, 5), colors::Black);
    EXPECT_EQ(pixel(outlined, 5, 5), colors::Yellow);
    EXPECT_EQ(pixel(outlined, 5, 10), backdrop());

    // With the pen hidden, the fill alone stops one pixel short on each side, at column 8 and row
    // 8, so the painted span shrinks to 2..8.
    const QImage clearPen = draw([](GdiCanvas& c) {
        c.pen.visible = false;
        c.brush.color = colors::Yellow;
        c.rectangle(2, 2, 10, 10);
    });
    EXPECT_EQ(paintedSpan(clearPen, 5), std::make_pair(2, 8));
    EXPECT_EQ(pixel(clearPen, 5, 9), backdrop());

    // fillRect uses only the brush, and it still covers 2..9, so its last row 9 is painted.
    const QImage filled = draw([](GdiCanvas& c) {
        c.brush.color = colors::Yellow;
        c.fillRect(2, 2, 10, 10);
    });
    EXPECT_EQ(paintedSpan(filled, 9), std::make_pair(2, 9));
}

// The box runs from 2 to 17. An outlined ellipse reaches column 16, and with a clear pen it
// reaches column 15, one pixel less as with rectangles.
TEST(GdiCanvas, EllipseSpansItsBoxLessTheRightEdge) {
    const QImage outlined = draw([](GdiCanvas& c) { c.ellipse(2, 2, 17, 17); });
    EXPECT_EQ(paintedSpan(outlined, 9), std::make_pair(2, 16));
    const QImage clearPen = draw([](GdiCanvas& c) {
        c.pen.visible = false;
        c.ellipse(2, 2, 17, 17);
    });
    EXPECT_EQ(paintedSpan(clearPen, 9), std::make_pair(2, 15));
}

// A line from (3, 5) to (12, 5) paints columns 3 to 11. A 3-pixel pen on y = 10 covers rows 9, 10
// and 11 and leaves rows 8 and 12 bare.
TEST(GdiCanvas, LineLeavesOutItsEndPointAndWidePensAreCentred) {
    const QImage thin = draw([](GdiCanvas& c) {
        c.moveTo(3, 5);
        c.lineTo(12, 5);
    });
    EXPECT_EQ(paintedSpan(thin, 5), std::make_pair(3, 11));
    EXPECT_EQ(paintedSpan(thin, 4).first, -1);

    const QImage wide = draw([](GdiCanvas& c) {
        c.pen.width = 3;
        c.moveTo(0, 10);
        c.lineTo(20, 10);
    });
    for (int y : {9, 10, 11}) EXPECT_EQ(pixel(wide, 5, y), colors::Black) << "row " << y;
    for (int y : {8, 12}) EXPECT_EQ(pixel(wide, 5, y), backdrop()) << "row " << y;
}

// pie takes the box, then the first ray point and the second ray point. From the centre (10, 10),
// the point (20, 10) lies at three o'clock and (10, 0) at twelve, so only the probe at (14, 5)
// falls in the quarter.
TEST(GdiCanvas, PieRunsCounterClockwiseFromTheFirstRayToTheSecond) {
    // From three o'clock counter-clockwise to twelve o'clock: the top-right quarter.
    const QImage quarter = draw([](GdiCanvas& c) {
        c.pen.visible = false;
        c.brush.color = colors::Black;
        c.pie(0, 0, 20, 20, 20, 10, 10, 0);
    });
    EXPECT_EQ(pixel(quarter, 14, 5), colors::Black);
    EXPECT_EQ(pixel(quarter, 5, 5), backdrop());
    EXPECT_EQ(pixel(quarter, 14, 14), backdrop());
    EXPECT_EQ(pixel(quarter, 5, 14), backdrop());

    // Equal rays give the whole ellipse.
    const QImage whole = draw([](GdiCanvas& c) {
        c.pen.visible = false;
        c.brush.color = colors::Black;
        // The points (10, 0) and (10, -5) both lie straight above the centre, so the rays match
        // and the pie fills all four quarter probes.
        c.pie(0, 0, 20, 20, 10, 0, 10, -5);
    });
    for (QPoint p : {QPoint(14, 5), QPoint(5, 5), QPoint(14, 14), QPoint(5, 14)})
        EXPECT_EQ(pixel(whole, p), colors::Black) << p.x() << "," << p.y();
}

// A visible brush fills the text cell from (1, 1) through (width, height) in white, so row height
// is white and row height + 1 is not. With the brush hidden, (1, 1) keeps the backdrop.
TEST(GdiCanvas, TextOverASolidBrushIsOpaque) {
    const QString text = QStringLiteral("Wg");
    int width = 0, height = 0;
    const QImage opaque = draw([&](GdiCanvas& c) {
        c.brush.color = colors::White;
        width = c.textWidth(text);
        height = c.textHeight(text);
        c.textOut(1, 1, text);
    });
    EXPECT_EQ(pixel(opaque, 1, 1), colors::White);
    EXPECT_EQ(pixel(opaque, 1, height), colors::White);
    EXPECT_EQ(pixel(opaque, 1, height + 1), backdrop());
    EXPECT_EQ(pixel(opaque, width + 1, 2), backdrop());

    const QImage transparent = draw([&](GdiCanvas& c) {
        c.brush.visible = false;
        c.textOut(1, 1, text);
    });
    EXPECT_EQ(pixel(transparent, 1, 1), backdrop());
}

}  // namespace
