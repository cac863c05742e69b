#pragma once
// A visible step for engine tests: counts how often it was entered, stopped and reset.

#include "engine/frame.h"

class ProbeStep : public TQFrame {
public:
    using TQFrame::TQFrame;
    void DoRun() override {
        TQFrame::DoRun();
        ++runs;
    }
    void Stop() override {
        ++stops;
        TQFrame::Stop();
    }
    void Reset() override { ++resets; }
    int runs = 0;
    int stops = 0;
    int resets = 0;
};
