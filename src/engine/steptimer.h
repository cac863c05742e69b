#pragma once
// A step's one-shot wait. Started with a time and a handler, killed by its own handler before
// anything else happens, so it fires at most once; killing an idle timer does nothing.

#include "scheduler.h"

#include <functional>

class StepTimer {
public:
    StepTimer() = default;
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
    ~StepTimer() { kill(); }

    void start(Scheduler& scheduler, int ms, std::function<void()> onFire) {
        kill();
        scheduler_ = &scheduler;
        id_ = scheduler.start(ms, std::move(onFire), false);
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
