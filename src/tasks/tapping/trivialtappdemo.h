#pragma once
// The circle alone, shown while the instruction plays; the step ends with the instruction.

#include "tappbase.h"

class TQTrivialTappDemo : public TQTappBase {
    Q_OBJECT
public:
    explicit TQTrivialTappDemo(QObject* owner = nullptr) : TQTappBase(owner) {}

    void DoRun() override {
        TQFrame::DoRun();
        ShowSpot(Handler());
        if (soundFile().isEmpty()) SoundDone();
    }
    void SoundDone() override { Finish(); }
};
