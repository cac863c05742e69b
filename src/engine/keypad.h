#pragma once
// A 3 by 3 keypad laid out in a percent rectangle: digits 1, 2, 3 on the top row, 7, 8, 9 on
// the bottom; each key a quarter of the pad's width and height, an eighth between keys.

#include "percentrect.h"

#include <QPoint>

namespace keypad {

// The key of `digit` (1..9) in `pad`.
inline PercentRect keyRect(const PercentRect& pad, int digit) {
    const int c = digit - 1, column = c % 3, row = c / 3;
    auto edge = [](int from, int to, int eighths) { return ((8 - eighths) * from + eighths * to) / 8; };
    return {edge(pad.Left, pad.Right, 3 * column), edge(pad.Top, pad.Bottom, 3 * row),
            edge(pad.Left, pad.Right, 3 * column + 2), edge(pad.Top, pad.Bottom, 3 * row + 2)};
}

// The centre of that key, in percent (where a demonstration hand presses it).
inline QPoint keyCentre(const PercentRect& pad, int digit) {
    const int c = digit - 1, d = 3 * (c % 3) + 1, e = 3 * (c / 3) + 1;
    return QPoint(((8 - d) * pad.Left + d * pad.Right) / 8, ((8 - e) * pad.Top + e * pad.Bottom) / 8);
}

}  // namespace keypad
