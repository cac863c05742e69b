#pragma once
// How long a subject took: whole milliseconds on the scheduler's steady clock, from the
// moment a step started timing (an item shown, a target lit) to the input event that
// answers it, truncated (1.999 s is 1999). The answer's moment is the event's own time,
// so a handler that runs late does not lengthen the response.

#include "qbase.h"
#include "scheduler.h"

#include <algorithm>

class ResponseClock {
public:
    // Timing starts now (a step calls it as it shows what is to be answered).
    void start(QBase* host) {
        host_ = host;
        startUs_ = host->scheduler().now();
    }
    bool started() const { return host_ != nullptr; }
    // Milliseconds from the start to the input event being handled (outside input handling,
    // to now). An event stamped before the start counts as 0; 0 before start() is called.
    qint64 elapsedMs() const {
        if (!host_) return 0;
        return std::max<qint64>(0, (host_->inputTime() - startUs_) / 1000);
    }

private:
    QBase* host_ = nullptr;
    qint64 startUs_ = 0;
};
