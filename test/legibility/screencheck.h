#pragma once
// Looks at one screen of the test window as a subject sees it and measures what makes it
// legible: every text against what lies under it (contrast ratio by the WCAG formula, at
// least 4.5:1), every control's shape against what surrounds it (at least 3:1), text that its
// control cuts off, and controls laid over one another.

#include "host/screenmodel.h"
#include "window/screenpainter.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

namespace legibility {

constexpr double kTextContrast = 4.5;
// Large text (14 points bold, or 18 points: 18.7 and 24 pixels on a 96-dpi screen) reads at
// 3:1, as WCAG has it; the battery's messages are bold red at 19 pixels.
constexpr double kLargeTextContrast = 3.0;
bool isLargeText(const QFont& font);

struct Finding {
    QString control;
    enum Kind { Text, Shape, Clipped, Overlap, Blank } kind = Text;
    double ratio = 0;  // contrast ratio; for Clipped and Overlap 0
    bool ok = true;
    QString note = QString();  // what was measured against what, or why it is allowed
};

// Everything measured on `model` (drawn without the demonstration hand, which passes over
// the controls and is no part of their layout).
std::vector<Finding> inspectScreen(const ScreenModel& model);

// A short description of what the screen shows, the same for screens that differ only in
// moving parts (the clock's hand, the trail's links, the hand), to look at each screen once.
QString screenSignature(const ScreenModel& model);

const char* kindName(Finding::Kind kind);

}  // namespace legibility
