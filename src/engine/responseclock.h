#pragma once
// How long a subject took: whole milliseconds on the scheduler's steady clock, from the
// moment what is to be answered reached the screen (an item shown, a target lit) to the
// input event that answers it, truncated (1.999 s is 1999). The start is the onset the
// window reports for the frame that showed it, so the time the screen took to draw and the
// display took to show it is not counted; headless, it is the moment the step showed it.
// The answer's moment is the event's own time, so a handler that runs late does not
// lengthen the response.

#include "qbase.h"

#include <algorithm>
#include <memory>

class ResponseClock {
public:
    // Timing starts at the onset of what the step shows now (a step calls it as it shows
    // what is to be answered).
    void start(QBase* host) {
        host_ = host;
        onset_ = host->stimulusShown();
    }
    bool started() const { return host_ != nullptr; }
    // Milliseconds from the onset to the input event being handled (outside input handling,
    // to now). An event before the onset counts as 0; 0 before start() is called.
    qint64 elapsedMs() const {
        if (!host_) return 0;
        return std::max<qint64>(0, (host_->inputTime() - host_->onsetOf(*onset_)) / 1000);
    }

private:
    QBase* host_ = nullptr;
    std::shared_ptr<const StimulusOnset> onset_;
};
