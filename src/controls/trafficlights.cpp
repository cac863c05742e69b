/*
 * Fits a body three times as tall as wide into the control, centred along the longer axis. It
 * paints the body as a rounded black box with a white outline and three lamps stacked in equal
 * thirds.
 */
#include "trafficlights.h"

#include "gdicanvas.h"

#include <QPainter>

void TTrafficLights::setLight(TrafficLightsColors v) {
    light_ = v;
    invalidate();
}

void TTrafficLights::paint(QPainter& painter) const {
    const int w = width();
    const int h = height();
    int left, top, right, bottom;
    // A control narrower than a third of its height is limited by width: 100 by 600 gives a body
    // from (1, 150) to (99, 450), with bw = 98, an 8 pixel outline and 16 pixel corners.
    if (3 * w < h) {
        left = 1;
        top = (h - 3 * w) / 2;
        right = w - 1;
        bottom = (h + 3 * w) / 2;
    } else {
        left = (w - h / 3) / 2;
        top = 1;
        right = (w + h / 3) / 2;
        bottom = h - 1;
    }
    const int bw = right - left;

    GdiCanvas canvas(painter);
    canvas.pen.width = bw / 12;
    canvas.pen.color = colors::White;
    canvas.brush.color = colors::Black;
    canvas.roundRect(left, top, right, bottom, bw / 6, bw / 6);

    canvas.pen.visible = false;
    const int c = bw / 6;
    const int t = top;
    const int b = bottom;
    const struct {
        int y0, y1;
        TrafficLightsColors when;
        Color lit;
    } lamps[] = {
        {t, (2 * t + b) / 3, tlRed, colors::Red},
        {(2 * t + b) / 3, (2 * b + t) / 3, tlAmber, colors::Yellow},
        {(2 * b + t) / 3, b, tlGreen, colors::Lime},
    };
    for (const auto& lamp : lamps) {
        // Each lamp is inset bw / 6 within its third and lit only when Light names it, so tlNone
        // leaves all three silver.
        canvas.brush.color = light_ == lamp.when ? lamp.lit : colors::Silver;
        canvas.ellipse(left + c, lamp.y0 + c, right - c, lamp.y1 - c);
    }
    canvas.pen.visible = true;
}
