#include "stimulusonsets.h"

#include <algorithm>

namespace {
// Stimuli waiting for a frame that never comes (a window that is never drawn) are dropped
// past this many; they keep the moment they were shown.
constexpr std::size_t kMostPending = 1000;
}  // namespace

quint64 StimulusOnsets::frameBegun() {
    changed_ = false;
    return ++framesBegun_;
}

void StimulusOnsets::frameOnScreen(quint64 frame, qint64 onScreenUs) {
    framesOnScreen_ = std::max(framesOnScreen_, frame);
    while (!pending_.empty() && pending_.front().frame <= frame) {
        StimulusOnset& s = *pending_.front().stimulus;
        pending_.pop_front();
        if (s.onScreenUs) continue;
        s.onScreenUs = std::max(onScreenUs, s.shownUs);
        const qint64 lag = *s.onScreenUs - s.shownUs;
        lags_.push_back(lag);
        if (onOnScreen) onOnScreen(lag);
    }
}

std::shared_ptr<const StimulusOnset> StimulusOnsets::shown() {
    auto stimulus = std::make_shared<StimulusOnset>();
    stimulus->shownUs = scheduler_.now();
    if (!settle_) return stimulus;
    // Shown by the next frame the view begins: everything set up to the end of this handler
    // is in it. When this handler changes nothing on the screen, nothing new is shown and
    // the stimulus keeps its moment.
    const quint64 frame = framesBegun_ + 1;
    pending_.push_back({frame, stimulus});
    if (pending_.size() > kMostPending) pending_.pop_front();
    std::weak_ptr<StimulusOnset> weak = stimulus;
    std::weak_ptr<int> alive = alive_;
    scheduler_.post([this, alive, weak, frame] {
        if (alive.expired() || changed_ || framesBegun_ >= frame) return;
        if (auto s = weak.lock()) nothingNewShown(s);
    });
    return stimulus;
}

void StimulusOnsets::nothingNewShown(const std::shared_ptr<StimulusOnset>& stimulus) {
    std::erase_if(pending_, [&](const Pending& p) { return p.stimulus == stimulus; });
}

qint64 StimulusOnsets::onsetOf(const StimulusOnset& stimulus) {
    // The frame that shows it may be drawn and not yet reported when its answer is handled.
    if (!stimulus.onScreenUs && settle_ && framesBegun_ > framesOnScreen_) settle_();
    return stimulus.onScreenUs.value_or(stimulus.shownUs);
}
