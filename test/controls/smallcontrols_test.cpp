// The tapping spot, the traffic lights and the progress band: their drawing and the rules for
// when they ask to be redrawn.

#include "render.h"

#include "controls/progressband.h"
#include "controls/tappingspot.h"
#include "controls/trafficlights.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

namespace {

TEST(TappingSpot, DiscFillsTheLargestCentredSquareAndTheBorderRingsIt) {
    TTappingSpot spot;
    spot.setBounds(QRect(0, 0, 45, 25));  // wider than tall: the disc spans x 10..34
    QImage image = renderControl(spot);
    // The disc's square is 25 by 25 because the height is the smaller side, and (45 - 25) / 2 = 10
    // leaves ten backdrop columns on the left. So on the middle row y 12, x 10 is the disc's first
    // column and x 9 is outside it.
    EXPECT_EQ(pixel(image, 22, 12), colors::Red);
    EXPECT_EQ(pixel(image, 10, 12), colors::Red);
    EXPECT_EQ(pixel(image, 9, 12), backdrop());
    EXPECT_EQ(pixel(image, 12, 12), colors::Red);
    // The top-left corner lies outside the centred square, so it keeps the backdrop.
    EXPECT_EQ(pixel(image, 0, 0), backdrop());

    // The ring does not cover the disc's outermost column: x 10 keeps the fill colour while x 12,
    // two pixels further in, is black.
    spot.setBorder(true);
    spot.setColor(colors::Lime);
    image = renderControl(spot);
    EXPECT_EQ(pixel(image, 12, 12), colors::Black);  // the ring, two pixels in
    EXPECT_EQ(pixel(image, 22, 12), colors::Lime);
    EXPECT_EQ(pixel(image, 10, 12), colors::Lime);
}

TEST(TappingSpot, RepaintsOnlyWhenAValueChangesAndPassesTouchesOn) {
    TTappingSpot spot;
    spot.setBounds(QRect(100, 100, 25, 25));
    int repaints = 0;
    QObject::connect(&spot, &PaintedControl::changed, [&] { ++repaints; });
    // An untouched spot draws red with no border, as the first test shows. These two calls
    // therefore change nothing and must not emit changed; each of the next two calls is a real
    // change and counts once.
    spot.setColor(colors::Red);
    spot.setBorder(false);
    EXPECT_EQ(repaints, 0);
    spot.setColor(colors::Green);
    spot.setBorder(true);
    EXPECT_EQ(repaints, 2);

    QStringList events;
    QObject owner;
    // Each handler is owned by owner and checks that it receives the spot itself as sender.
    const auto record = [&](const char* name) {
        return Handler(&owner, [&events, name, &spot](QObject* sender) {
            EXPECT_EQ(sender, &spot);
            events << name;
        });
    };
    spot.OnMouseDown = record("down");
    spot.OnMouseUp = record("up");
    spot.OnClick = record("click");
    spot.OnDblClick = record("dblclick");
    // hitTest takes points in the parent's coordinates, where the bounds start at 100,100. toLocal
    // maps 110,112 to 10,12, the point lastMousePoint reports. mouseUp is given local coordinates
    // directly.
    ASSERT_TRUE(spot.hitTest(QPoint(110, 110)));
    spot.mouseDown(spot.toLocal(QPoint(110, 112)));
    EXPECT_EQ(spot.lastMousePoint(), QPoint(10, 12));
    spot.mouseUp(QPoint(10, 12));
    spot.click();
    spot.mouseMove(QPoint(1, 1));  // no handler: nothing
    spot.dblClick();
    // The list holds only events with a handler, in the order they were raised.
    EXPECT_EQ(events, (QStringList{"down", "up", "click", "dblclick"}));

    spot.setVisible(false);
    // A hidden spot no longer takes the touch that hit it before.
    EXPECT_FALSE(spot.hitTest(QPoint(110, 110)));
}

TEST(TrafficLights, OnlyTheNamedLampIsLit) {
    struct Case {
        TTrafficLights::TrafficLightsColors light;
        Color red, amber, green;
    };
    const Color s = colors::Silver;
    // With tlNone all three lamps stay silver. Each other value lights only its own lamp: amber
    // shows as Yellow and green as Lime.
    const Case cases[] = {
        {TTrafficLights::tlNone, s, s, s},
        {TTrafficLights::tlRed, colors::Red, s, s},
        {TTrafficLights::tlAmber, s, colors::Yellow, s},
        {TTrafficLights::tlGreen, s, s, colors::Lime},
    };
    for (const Case& c : cases) {
        TTrafficLights lights;
        lights.setBounds(QRect(0, 0, 33, 97));  // body (0, 1)-(32, 96), lamps centred on x 16
        lights.setLight(c.light);
        const QImage image = renderControl(lights);
        // The probes sit 32 pixels apart down the centre column, one per lamp. Streaming the
        // light's number names the failing case.
        EXPECT_EQ(pixel(image, 16, 16), c.red) << int(c.light);
        EXPECT_EQ(pixel(image, 16, 48), c.amber) << int(c.light);
        EXPECT_EQ(pixel(image, 16, 80), c.green) << int(c.light);
        EXPECT_EQ(pixel(image, 16, 32), colors::Black);  // body between the lamps
        EXPECT_EQ(pixel(image, 0, 48), colors::White);   // outline
    }
}

TEST(TrafficLights, BodyIsThreeTimesAsTallAsWideWithinTheControl) {
    TTrafficLights lights;
    // The body is three times as tall as wide: 60 rows inside a 100-row control, leaving (100 -
    // 60) / 2 = 20 rows of backdrop above and below.
    lights.setBounds(QRect(0, 0, 20, 100));  // tall: body (1, 20)-(19, 80)
    lights.setLight(TTrafficLights::tlGreen);
    const QImage image = renderControl(lights);
    EXPECT_EQ(pixel(image, 10, 10), backdrop());
    EXPECT_EQ(pixel(image, 10, 90), backdrop());
    // y 30 falls on the unlit top lamp and y 70 on the lit bottom one.
    EXPECT_EQ(pixel(image, 10, 30), colors::Silver);
    EXPECT_EQ(pixel(image, 10, 70), colors::Lime);
    // Checks that the enum is registered with Qt's meta-object system, so a value can be turned
    // into its key name.
    EXPECT_EQ(QMetaEnum::fromType<TTrafficLights::TrafficLightsColors>().valueToKey(TTrafficLights::tlAmber),
              QByteArray("tlAmber"));
}

TEST(ProgressBand, SegmentsFillInsideASunkenFrameWithOnePixelGaps) {
    TProgressBand band;
    band.setBounds(QRect(0, 0, 153, 17));
    band.setMax(8);
    band.setPosition(3);
    const QImage image = renderControl(band);
    // System colours are compared after resolving through onScreen, because the drawn pixel
    // carries the palette colour rather than the battery code.
    const Color face = onScreen(colors::BtnFace), lit = onScreen(colors::Highlight);
    // Segments 2..18, 20..37, 39..56 across rows 2..14; the fourth is not filled.
    const struct {
        int x, y;
        Color expected;
    } probes[] = {
        {2, 8, lit},   {18, 8, lit},   {19, 8, face}, {20, 8, lit},  {37, 8, lit},  {38, 8, face},
        {56, 8, lit},  {57, 8, face},  {60, 8, face}, {1, 8, face},  {10, 1, face}, {10, 2, lit},
        {10, 14, lit}, {10, 15, face},
        {0, 8, onScreen(colors::DkShadow3D)}, {80, 0, onScreen(colors::DkShadow3D)},    // dark top and left
        {152, 8, colors::White},    {80, 16, colors::White},        // white right and bottom
    };
    // The coordinates go into the failure message so that the wrong probe is named.
    for (const auto& p : probes) EXPECT_EQ(pixel(image, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(ProgressBand, NothingIsFilledWithoutSegmentsAndNeverBeyondTheLast) {
    struct Case {
        int max, position, lastLit;  // -1: nothing lit
    };
    // A maximum of 0 or -1 gives no segments, and position 0 fills none. A position past the
    // maximum (5 of 2) fills exactly what a full band fills (2 of 2), so x 150 is the last lit
    // column in both.
    const Case cases[] = {{8, 0, -1}, {0, 3, -1}, {-1, 2, -1}, {2, 5, 150}, {2, 2, 150}};
    for (const Case& c : cases) {
        TProgressBand band;
        band.setBounds(QRect(0, 0, 153, 17));
        band.setMax(c.max);
        band.setPosition(c.position);
        const QImage image = renderControl(band);
        int lastLit = -1;
        // Scans the middle row y 8 and keeps the rightmost column in the highlight colour, or -1
        // if there is none.
        for (int x = 0; x < 153; ++x)
            if (pixel(image, x, 8) == onScreen(colors::Highlight)) lastLit = x;
        EXPECT_EQ(lastLit, c.lastLit) << "Max " << c.max << " Position " << c.position;
    }
}

}  // namespace
