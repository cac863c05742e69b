#include "tappconsistency.h"

#include "engine/results.h"

#include <cmath>

void TQTappConsistency::DoRun() {
    TQFrame::DoRun();
    tapCount_ = pauseCount_ = 0;
    pauseSum_ = pauseSumSq_ = 0;
    host()->SetTappingSpot(tappingSpotPos_->rect(), Handler(this, &TQTappConsistency::Tapped), tappingSpotColor_);
    if (soundFile().isEmpty()) SoundDone();
}

void TQTappConsistency::startTimeout() {
    timeoutTimer_.start(host()->scheduler(), timeout_, [this] { TimedOut(); });
}

void TQTappConsistency::SoundDone() {
    // The quota may have been reached while the instruction played: that run is over.
    if (!isRunning()) return;
    if (timeout_ > 0) startTimeout();
}

void TQTappConsistency::Tapped() {
    if (!isRunning()) return;
    ++tapCount_;
    // Pauses run from one finger-down to the next.
    const qint64 t = host()->inputTime();
    if (resetTimeoutOnClick_ && timeout_ >= 1) startTimeout();
    if (tapCount_ >= 2) {
        const double pause = double(t - lastTapUs_) / 1000.0;
        pauseSum_ += pause;
        pauseSumSq_ += pause * pause;
        ++pauseCount_;
    }
    lastTapUs_ = t;
    if (tapCount_ == tappingQuota_) End(false);
}

void TQTappConsistency::TimedOut() { End(true); }

void TQTappConsistency::End(bool timedOut) {
    timeoutTimer_.kill();
    if (!isRunning()) return;
    host()->SetTappingSpot(tappingSpotPos_->rect(), Handler(), tappingSpotColor_);  // later taps are not counted
    const QString na = QStringLiteral("N/A");
    const int n = pauseCount_;
    if (n >= 1) {
        const double mean = pauseSum_ / n;
        host()->WriteResult(QStringLiteral("AveragePause"), QString::number(qint64(std::trunc(mean))));
        if (n >= 2) {
            // The sample variance, taken as (Σp² − (Σp)²/n) / (n − 1), which keeps a spread of
            // whole milliseconds whole (pauses 1000, 1200, 800 give 200, not 199.99…); equal
            // pauses can still leave it a rounding error below zero, which is zero.
            const double variance = std::max(0.0, (pauseSumSq_ - pauseSum_ * pauseSum_ / n) / (n - 1));
            host()->WriteResult(QStringLiteral("StdevOfPause"), QString::number(qint64(std::trunc(std::sqrt(variance)))));
        } else {
            host()->WriteResult(QStringLiteral("StdevOfPause"), na);
        }
    } else {
        host()->WriteResult(QStringLiteral("AveragePause"), na);
        host()->WriteResult(QStringLiteral("StdevOfPause"), na);
    }
    host()->WriteResult(QStringLiteral("Timeout"), timedOut ? QStringLiteral("yes") : QStringLiteral("no"));
    TallyTrial(host(), !timedOut);
    Finish();
}

void TQTappConsistency::Stop() {
    timeoutTimer_.kill();
    TQFrame::Stop();
}
