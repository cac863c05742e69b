#pragma once
// Digit span: a sequence of digits shown one at a time in a white box, then a 3 by 3 keypad
// on which the subject taps them back, in order or (Reversed) backwards. The base holds what
// the scored test, the demonstration and the illustration share: the presentation and the
// keypad.

#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

#include <functional>

class TQVDSbase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* KeypadPos READ keypadPos)
    Q_PROPERTY(TPersRect* DigitPos READ digitPos)
    Q_PROPERTY(int Interval MEMBER interval_)
    Q_PROPERTY(bool Reversed MEMBER reversed_)
public:
    explicit TQVDSbase(QObject* owner = nullptr);

    void Stop() override;
    // A key of the keypad was pressed; only the scored test listens.
    virtual void KeyPressed(int digit) {}

    TPersRect* keypadPos() const { return keypadPos_; }
    TPersRect* digitPos() const { return digitPos_; }
    bool reversed() const { return reversed_; }

protected:
    // Nine answer buttons 1..9 in the keypad rectangle, each calling KeyPressed.
    void ShowKeypad();
    // Shows the digits one per Interval, the first at once, then calls `then` once the last
    // has been up for a full Interval.
    void PresentSequence(const QString& sequence, std::function<void()> then);

private:
    void presentationTick();

    TPersRect* keypadPos_;
    TPersRect* digitPos_;
    int interval_ = 1000;
    bool reversed_ = false;

    QString presented_;
    int position_ = 1;
    StepTimer presentation_;
    std::function<void()> afterPresentation_;
};
