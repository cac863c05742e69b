#pragma once
// When the stimuli steps show reach the screen. The view numbers the frames it draws and
// reports when each one was taken by the display; a stimulus shown while the screen had
// changes not yet drawn (or that gets them in the same handler) is on the screen when the
// first frame drawn after it is. Without a view that reports frames (headless) a stimulus's
// onset is the moment it was shown, exactly.

#include "engine/qbase.h"
#include "engine/scheduler.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class StimulusOnsets {
public:
    explicit StimulusOnsets(Scheduler& scheduler) : scheduler_(scheduler) {}

    // ---- the view ----
    // A view that reports its frames: `settle` reports the frame it has drawn and not yet
    // reported, at once (an answer may be handled before the view got round to it).
    void setFrameReporter(std::function<void()> settle) { settle_ = std::move(settle); }
    // The screen model changed: the next frame shows something new.
    void screenChanged() { changed_ = true; }
    // The view begins drawing a frame; its number.
    quint64 frameBegun();
    // Frame `frame` (and every one before it) reached the screen at `onScreenUs`.
    void frameOnScreen(quint64 frame, qint64 onScreenUs);

    // ---- the steps ----
    std::shared_ptr<const StimulusOnset> shown();
    qint64 onsetOf(const StimulusOnset& stimulus);

    // Called as each stimulus reaches the screen, with its lag behind the moment it was shown.
    std::function<void(qint64 lagUs)> onOnScreen;
    // The lags of the stimuli that reached the screen since the last call.
    std::vector<qint64> takeLags() { return std::exchange(lags_, {}); }

private:
    struct Pending {
        quint64 frame;
        std::shared_ptr<StimulusOnset> stimulus;
    };
    void nothingNewShown(const std::shared_ptr<StimulusOnset>& stimulus);

    Scheduler& scheduler_;
    // Posted checks run only while this lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>();
    std::function<void()> settle_;
    bool changed_ = false;
    quint64 framesBegun_ = 0;
    quint64 framesOnScreen_ = 0;
    std::deque<Pending> pending_;
    std::vector<qint64> lags_;
};
