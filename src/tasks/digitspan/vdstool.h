#pragma once
// The digit span illustration: shows an example sequence, then the keypad for a while, and
// records nothing.

#include "vdsbase.h"

class TQVDStool : public TQVDSbase {
    Q_OBJECT
    Q_PROPERTY(int KeypadDuration MEMBER keypadDuration_)
    Q_PROPERTY(QString ExampleSequence MEMBER exampleSequence_)
public:
    explicit TQVDStool(QObject* owner = nullptr) : TQVDSbase(owner) {}

    void DoRun() override;
    void Stop() override;

private:
    void exampleShown();

    int keypadDuration_ = -1;
    QString exampleSequence_;
    StepTimer keypadTimer_;
};
