#pragma once
// A host on virtual time with a subject who holds the base and touches the targets.

#include "support/hostfixture.h"

class ChoiceRTTest : public HostTest {
protected:
    void SetUp() override {
        form();
        host().StartSession();  // the touch monitor runs while a session is open
    }
    void run(TQFrameBase* step) {
        host().GoToFrame(step, Handler(step, [this](QObject*) { finishedAt.push_back(clock().nowMs() - t0); }));
        t0 = clock().nowMs();
        start(step);
    }
    void at(qint64 ms) { clock().runUntil(t0 + ms); }
    QPoint base() { return screen().purpleSpot.bounds().center(); }
    QPoint target(int k) {
        const TTappingSpot* spots[] = {&screen().redSpot, &screen().greenSpot, &screen().yellowSpot, &screen().blueSpot};
        return spots[k - 1]->bounds().center();
    }
    // The finger goes down on the base, or comes up from wherever it is.
    void holdBase(qint64 ms) {
        at(ms);
        lastDown_ = base();
        host().pointerDown(lastDown_);
        clock().runPosted();
    }
    void lift(qint64 ms) {
        at(ms);
        host().pointerUp(lastDown_);
        clock().runPosted();
    }
    // A touch on target k (down, and up 50 ms later).
    void touchTarget(int k, qint64 ms) {
        at(ms);
        touch(target(k));
    }

    qint64 t0 = 0;
    std::vector<qint64> finishedAt;

private:
    QPoint lastDown_;
};
