#pragma once
// A step's wait. Started with a time and a handler and killed by its own handler before
// anything else happens, so a one-shot wait fires at most once; a repeating one (a step's
// presentation clock) ticks until it is killed. Killing an idle timer does nothing.

#include "scheduler.h"

#include <functional>

class StepTimer {
public:
    StepTimer() = default;
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
    ~StepTimer() { kill(); }

    void start(Scheduler& scheduler, int ms, std::function<void()> onFire, bool repeating = false) {
        kill();
        scheduler_ = &scheduler;
        id_ = scheduler.start(ms, std::move(onFire), repeating);
    }
    void kill() {
        if (scheduler_ && id_) scheduler_->kill(id_);
        id_ = 0;
    }
    // True from start() until the timer is killed; a fired timer counts as running until its
    // handler kills it, as every handler does first.
    bool running() const { return id_ != 0; }

private:
    Scheduler* scheduler_ = nullptr;
    TimerId id_ = 0;
};
