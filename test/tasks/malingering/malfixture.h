#pragma once
// A host on virtual time with a subject who reads the effort check's cards and taps digits.

#include "support/hostfixture.h"

class MalingeringTest : public HostTest {
protected:
    // The second card is up and takes taps.
    bool cardTwoUp() { return screen().digits[4].visible && screen().digits[4].onClick; }
    // Taps the digit on label `label` (0..4: top left, top right, centre, bottom left, bottom right).
    void tapLabel(int label) { touch(screen().digits[label].bounds.center()); }
    QString digitOn(int label) { return screen().digits[label].visible ? screen().digits[label].caption : QString(); }
};
