// The sector clock: silver for the time allowed, black for the time used, a full dial at 60,
// the caption and arrow at the end of the allowed time, and in-place redraws of the dial.

#include "render.h"

#include "controls/simpleclock.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// A 200 x 200 clock: the dial is 136 pixels across, centred at (100, 100).
struct Dial {
    TSimpleClock clock;
    Dial(int max, int position) {
        clock.setBounds(QRect(0, 0, 200, 200));
        clock.setMax(max);
        clock.setPosition(position);
    }
    // The pixel 40 pixels from the centre at `units` sixtieths clockwise from twelve.
    static QPoint at(double units) {
        const double a = units * 2 * M_PI / 60;
        return QPoint(qRound(100 + 40 * std::sin(a)), qRound(100 - 40 * std::cos(a)));
    }
};

TEST(SimpleClock, SectorsShowAllowedAndUsedTime) {
    struct Case {
        int max, position;
        double units;  // where to look
        Color expected;
    };
    const Case cases[] = {
        {60, 0, 7.5, colors::Silver},  {60, 0, 45, colors::Silver},   // full silver dial
        {90, 0, 52, colors::Silver},                                    // more than a turn
        {30, 0, 10, colors::Silver},   {30, 0, 50, colors::White},      // half a turn allowed
        {30, 5, 2.5, colors::Black},   {30, 5, 7.5, colors::Silver},    // five used
        {30, 60, 45, colors::Black},   {30, 75, 20, colors::Black},     // full black dial
        {45, 15, 14, colors::Black},   {45, 15, 16, colors::Silver},
        {45, 15, 46, colors::White},
    };
    for (const Case& c : cases) {
        Dial dial(c.max, c.position);
        const QImage image = renderControl(dial.clock);
        EXPECT_EQ(pixel(image, Dial::at(c.units)), c.expected)
            << "Max " << c.max << " Position " << c.position << " at " << c.units;
    }
}

TEST(SimpleClock, PositionZeroOrLessDrawsNoBlackSector) {
    for (int position : {0, -5}) {
        Dial dial(60, position);
        const QImage image = renderControl(dial.clock);
        int black = 0;  // inside the rim, which is 68 pixels from the centre
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (std::hypot(x - 100, y - 100) < 64 && pixel(image, x, y) == colors::Black) ++black;
        EXPECT_EQ(black, 0) << "Position " << position;
    }
}

TEST(SimpleClock, RimIsABlackOutlineThreePixelsWide) {
    Dial dial(60, 0);
    const QImage image = renderControl(dial.clock);
    // The dial box runs from 32 to 168; the outline sits on its first and last pixels.
    EXPECT_EQ(pixel(image, 32, 100), colors::Black);
    EXPECT_EQ(pixel(image, 31, 100), colors::Black);
    EXPECT_EQ(pixel(image, 33, 100), colors::Black);
    EXPECT_EQ(pixel(image, 34, 100), colors::Silver);
    EXPECT_EQ(pixel(image, 30, 100), backdrop());
}

TEST(SimpleClock, ArrowAndCaptionSitOutsideTheRimAtTheEndOfTheAllowedTime) {
    Dial dial(15, 0);  // a quarter turn: arrow and caption at three o'clock
    dial.clock.setCaption("15 s");
    const QImage image = renderControl(dial.clock);
    // The arrow's shaft runs inward along the horizontal through the centre, from 100 + 83
    // to its tip at 100 + 70.
    for (int x : {171, 176, 182}) EXPECT_EQ(pixel(image, x, 100), colors::Red) << "x " << x;
    EXPECT_NE(pixel(image, 175, 93), colors::Red);
    // The caption's ink lies beyond the rim on the right, none on the left.
    int rightInk = 0, leftInk = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixel(image, x, y) == colors::Black && (x < 28 || x > 172)) (x < 28 ? leftInk : rightInk)++;
    EXPECT_GT(rightInk, 0);
    EXPECT_EQ(leftInk, 0);
}

TEST(SimpleClock, PositionRedrawsTheDialOnlyWhenVisible) {
    Dial dial(30, 0);
    int dialRedraws = 0, invalidations = 0;
    QObject::connect(&dial.clock, &TSimpleClock::dialChanged, [&] { ++dialRedraws; });
    QObject::connect(&dial.clock, &PaintedControl::changed, [&] { ++invalidations; });

    dial.clock.setPosition(1);
    EXPECT_EQ(dialRedraws, 1);
    EXPECT_EQ(invalidations, 1);
    dial.clock.setVisible(false);
    invalidations = 0;
    dial.clock.setPosition(2);
    EXPECT_EQ(dialRedraws, 1);
    EXPECT_EQ(dial.clock.position(), 2);
    EXPECT_EQ(invalidations, 0);
}

TEST(SimpleClock, DialRedrawMatchesAFullRepaint) {
    Dial dial(30, 4);
    dial.clock.setCaption("30 seconds");
    QImage image = renderControl(dial.clock);
    dial.clock.setPosition(12);
    {
        QPainter painter(&image);
        dial.clock.paintDial(painter);
    }
    EXPECT_EQ(image, renderControl(dial.clock));
}

}  // namespace
