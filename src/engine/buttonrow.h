#pragma once
// Rows of answer buttons side by side, and where a demonstration hand presses one of them.

#include "percentrect.h"

#include <QPoint>

namespace buttonrow {

// n buttons filling `area`: each two units wide with one unit between neighbours, so the
// row is 3n - 1 units across. Button i counts from 0 at the left.
inline PercentRect spaced(const PercentRect& area, int n, int i) {
    const int c = 3 * n - 1;
    return {((c - 3 * i) * area.Left + 3 * i * area.Right) / c, area.Top,
            ((c - 3 * i - 2) * area.Left + (3 * i + 2) * area.Right) / c, area.Bottom};
}

// The centre of button i of spaced(area, n, i), in percent.
inline QPoint spacedCentre(const PercentRect& area, int n, int i) {
    const int c = 3 * n - 1;
    return QPoint(((c - 3 * i - 1) * area.Left + (3 * i + 1) * area.Right) / c, (area.Top + area.Bottom) / 2);
}

// n buttons across the whole window width, each in its n-th with a 2 % margin either side,
// on the band from 70 % to 80 % down.
inline PercentRect evenBand(int n, int i) { return {i * 100 / n + 2, 70, (i + 1) * 100 / n - 2, 80}; }

}  // namespace buttonrow
