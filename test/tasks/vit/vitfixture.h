#pragma once
// A host on virtual time with a subject who reads the coloured word and taps the colour
// buttons.

#include "support/hostfixture.h"

class VitTest : public HostTest {
protected:
    VitTest() { writeSilentWav(dataPath(QStringLiteral("Wrong.wav")), 300); }
    // The word on screen now, as "word in ink-colour-value", or empty.
    QString wordShown() {
        const DigitItem& d = screen().digits[0];
        return d.visible ? QStringLiteral("%1 in %2").arg(d.caption, d.fontColor.name()) : QString();
    }
    int buttonOf(const QString& colour) {
        for (int i = 0; i < 4; ++i)
            if (screen().buttons[i].caption == colour) return i;
        return -1;
    }
    bool buttonsTakeAnswers() {
        for (int i = 0; i < 4; ++i)
            if (!screen().buttons[i].visible || !screen().buttons[i].enabled) return false;
        return true;
    }
    // Presses the button of `colour` at virtual time `ms` and lifts the finger 50 ms later.
    void tapAt(qint64 ms, const QString& colour) {
        clock().runUntil(ms);
        const QPoint p = screen().buttons[buttonOf(colour)].bounds.center();
        host().pointerDown(p);
        advance(50);
        host().pointerUp(p);
    }
    int wrongSounds() const { return int(log().count(QStringLiteral("PlayFile: \"Wrong.wav\"."))); }
};
