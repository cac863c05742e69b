#pragma once
// A host on virtual time with a subject who taps the circle at chosen moments.

#include "support/hostfixture.h"

class TappingTest : public HostTest {
protected:
    // Enters `step` in an open session, with a return handler that notes when (ms after t0)
    // the step finished.
    void run(TQFrameBase* step) {
        if (!host().IsSessionOpen()) host().StartSession();  // results are kept while a session is open
        host().GoToFrame(step, Handler(step, [this](QObject*) { finishedAt.push_back(clock().nowMs() - t0); }));
        t0 = clock().nowMs();
        start(step);
    }
    // A finger tap on the circle `atMs` after the step started: down, up 50 ms later.
    void tapAt(qint64 atMs) {
        clock().runUntil(t0 + atMs);
        touch(screen().redSpot.bounds().center());
    }
    // A press on the circle stamped at `atUs` microseconds after the start.
    void tapAtUs(qint64 atUs) {
        clock().runUntilUs((t0 * 1000 + atUs + 999) / 1000 * 1000);
        const QPoint p = screen().redSpot.bounds().center();
        host().pointerDown(p, t0 * 1000 + atUs);
        host().pointerUp(p, t0 * 1000 + atUs + 50000);
    }
    void runUntil(qint64 ms) { clock().runUntil(t0 + ms); }
    bool spotTakesTaps() { return screen().redSpot.isVisible() && bool(screen().redSpot.OnClick); }

    qint64 t0 = 0;
    std::vector<qint64> finishedAt;
};
