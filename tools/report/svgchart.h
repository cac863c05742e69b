#pragma once
// Small charts for the report pages, written as inline SVG text: bars and lines on value
// axes with round ticks. The text takes the page's own sans-serif font; counts get whole-
// number ticks. Plain text building, so pages can be drawn on any thread.

#include <QList>
#include <QString>
#include <QStringList>

struct Chart {
    QString title;
    QString xTitle, yTitle;
    bool wholeNumbers = false;  // the values are counts: ticks fall on whole numbers
};

// One bar per category; `marked` (an index, or -1) is drawn in the marking colour.
QString barChartSvg(const Chart& chart, const QStringList& categories, const QList<double>& values, int marked = -1);

// A line through the points (x = 1, 2, ... over `values`, starting at `firstX`).
QString lineChartSvg(const Chart& chart, const QList<double>& values, int firstX = 1);

// The step between round ticks (1, 2 or 5 times a power of ten) that gives about `ticks`
// ticks up to `top`; at least 1 when `wholeNumbers`.
double tickStep(double top, int ticks, bool wholeNumbers);
