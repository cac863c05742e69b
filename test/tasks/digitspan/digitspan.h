#pragma once
// A host on virtual time with a subject who can read the digit box and use the keypad.

#include "support/hostfixture.h"

class DigitSpanTest : public HostTest {
protected:
    // The keypad is up and answering.
    bool keypadUp() { return screen().buttons[1].visible && screen().buttons[1].enabled && screen().buttons[1].caption == "1"; }
    // The digit shown in the white box now, or empty.
    QString digitShown() { return screen().digits[0].visible ? screen().digits[0].caption : QString(); }
    // Taps the keys of `digits`, 300 ms apart, as a subject would.
    void type(const QString& digits) {
        for (QChar d : digits) {
            touch(screen().buttons[d.digitValue()].bounds.center());
            advance(250);
        }
    }
    // Waits for the keypad (of the step named `step`, when one is named), then types `digits`
    // (nothing: the subject does not answer).
    void answer(const QString& digits, const QString& step = QString()) {
        ASSERT_TRUE(waitUntil([this, step] {
            return keypadUp() && (step.isEmpty() || (host().currentFrame() && host().currentFrame()->Name() == step));
        })) << "the keypad of " << step.toStdString() << " never came up";
        const int scored = host().tally().TallyTrials;
        type(digits);
        // The answer closes after the response time-out, when the trial is scored.
        ASSERT_TRUE(waitUntil([this, scored] { return host().tally().TallyTrials > scored; })) << "the answer never closed";
    }
};
