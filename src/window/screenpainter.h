#pragma once
// Draws the test window's screen model. The real window paints with it and headless runs
// take their screenshots with it, so both show the same pixels.

#include "host/screenmodel.h"

#include <QImage>

class QPainter;

// Map the battery's face names (Arial, MS Sans Serif) to fonts this station has.
void installFontSubstitutes();

void paintScreen(QPainter& painter, const ScreenModel& model);
QImage renderScreen(const ScreenModel& model);
