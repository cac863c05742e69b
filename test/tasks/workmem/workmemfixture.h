#pragma once
// A host on virtual time with a subject who watches the letter box and taps the spot.

#include "support/hostfixture.h"

class WorkMemTest : public HostTest {
protected:
    // The letter in the box now ("letter B"), or nothing.
    QStringList letterShown() {
        const DigitItem& d = screen().digits[0];
        if (d.visible && !d.caption.isEmpty()) return {QStringLiteral("letter ") + d.caption};
        return {};
    }
    QPoint spot() { return screen().redSpot.bounds().center(); }
    // Presses the spot at virtual time `ms` and lifts the finger at `ms` + 50 ms; the spot's
    // click, which is the tap, comes with the lift.
    void tapAt(qint64 ms) {
        clock().runUntil(ms);
        host().pointerDown(spot());
        advance(50);
        host().pointerUp(spot());
    }
};
