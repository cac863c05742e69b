#pragma once
// Time estimation: a spot lights up for some seconds, then a row of twelve numbered buttons
// asks how many seconds it was lit. The base holds the spot and the row of buttons.

#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"

#include <QPoint>

class TQTimeEstimBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* KeypadPos READ keypadPos)
    Q_PROPERTY(TPersRect* SpotPos READ spotPos)
    Q_PROPERTY(Color OffColor MEMBER offColor_)
    Q_PROPERTY(Color OnColor MEMBER onColor_)
public:
    explicit TQTimeEstimBase(QObject* owner = nullptr);

    TPersRect* keypadPos() const { return keypadPos_; }
    TPersRect* spotPos() const { return spotPos_; }

    static constexpr int kKeys = 12;  // "1" to "12" seconds
    // The lit time in whole seconds, halves rounded up: the answer that is right for it.
    static int secondsFor(int litMs) { return (litMs + 500) / 1000; }

protected:
    // The twelve buttons; button i (0..11) stands for i + 1 seconds and carries i as its tag.
    // With no handler they are shown but inert.
    void ShowKeypad(Handler onClick);
    PercentRect keyRect(int index) const;
    // The middle of the button for `seconds`, in percent, where a demonstration hand presses.
    QPoint keyPoint(int seconds) const;
    void SetSpot(bool lit);

private:
    TPersRect* keypadPos_;
    TPersRect* spotPos_;
    Color offColor_ = colors::Black;
    Color onColor_ = colors::Black;
};
