#pragma once
// A host on virtual time with a subject who watches the spot and answers on the row of
// numbered buttons.

#include "support/hostfixture.h"

class TimeEstimTest : public HostTest {
protected:
    // "spot <colour>" while the spot is up, and "keypad" while its buttons take answers.
    QStringList spotAndKeypad() {
        QStringList out;
        if (screen().redSpot.isVisible()) out << QStringLiteral("spot ") + screen().redSpot.color().name();
        if (screen().buttons[0].visible && screen().buttons[0].enabled) out << QStringLiteral("keypad");
        return out;
    }
    // Answers `seconds` by pressing its button.
    void answer(int seconds) { touch(screen().buttons[seconds - 1].bounds.center()); }
};
