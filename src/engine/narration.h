#pragma once
// Helpers for demonstrations, which are chains of narration, hand movements and screens.

#include "handler.h"
#include "qbase.h"

#include <functional>

// Plays a narration file and goes on with `then` when it has finished; with no file given
// it goes on at once.
inline void PlayOrSkip(QBase* host, const QString& file, Handler then) {
    if (file.isEmpty())
        then(nullptr);
    else
        host->PlayFile(file, std::nullopt, std::move(then));
}

// A demonstration's narration and its hand run side by side; the next step waits for both.
class NarrationHandJoin {
public:
    // Both running again; `whenBoth` runs once, when the second of the two has finished.
    void start(std::function<void()> whenBoth) {
        narrationDone_ = handDone_ = false;
        whenBoth_ = std::move(whenBoth);
    }
    void narrationFinished() {
        narrationDone_ = true;
        joinIfBoth();
    }
    void handFinished() {
        handDone_ = true;
        joinIfBoth();
    }
    bool narrationDone() const { return narrationDone_; }
    bool handDone() const { return handDone_; }

private:
    void joinIfBoth() {
        if (!narrationDone_ || !handDone_ || !whenBoth_) return;
        auto then = std::move(whenBoth_);
        whenBoth_ = nullptr;
        then();
    }
    bool narrationDone_ = false;
    bool handDone_ = false;
    std::function<void()> whenBoth_;
};
