#pragma once
// Drawing a painted control into an image for pixel checks. The backdrop is a colour no
// control uses, so an untouched pixel is easy to tell.

#include "controls/paintedcontrol.h"
#include "engine/color.h"

#include <QImage>
#include <QPainter>

inline const QColor kBackdrop(0x12, 0x34, 0x56);

inline QImage renderControl(const PaintedControl& control) {
    QImage image(control.bounds().size(), QImage::Format_RGB32);
    image.fill(kBackdrop);
    QPainter painter(&image);
    control.paint(painter);
    return image;
}

// The pixel as a battery colour (0x00BBGGRR), for comparison with colors::...
inline Color pixel(const QImage& image, int x, int y) { return Color::fromQColor(image.pixelColor(x, y)); }
inline Color pixel(const QImage& image, QPoint p) { return pixel(image, p.x(), p.y()); }

inline Color backdrop() { return Color::fromQColor(kBackdrop); }

// The colour a pixel takes for a battery colour: system colours resolve to the palette.
inline Color onScreen(Color c) { return Color::fromQColor(c.toQColor()); }

// Prints colours by name in assertion messages.
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.name().toStdString(); }
