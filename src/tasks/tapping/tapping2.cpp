#include "tapping2.h"

#include "engine/scheduler.h"

void TQTapping2::DoRun() {
    TQFrame::DoRun();
    ShowSpot(Handler());
    host()->SetClock(clockText_, clockPos_->rect(), 0, duration_ / 1000);
    tapping_ = false;
    tapCount_ = 0;
    all_.Clear();
    firstHalf_.Clear();
    secondHalf_.Clear();
    // Without an instruction the tapping period starts at once.
    if (soundFile().isEmpty()) SoundDone();
}

void TQTapping2::SoundDone() {
    if (!isRunning() || tapping_) return;
    tapping_ = true;
    ShowSpot(Handler(this, &TQTapping2::Tapped));
    host()->StartClock(Handler(this, &TQTapping2::TimeUp));
    startUs_ = host()->scheduler().now();
}

void TQTapping2::Tapped() {
    if (!tapping_) return;
    // Each tap counts at the moment the finger touched the circle.
    const qint64 t = host()->inputTime();
    if (t < startUs_) return;  // a touch begun before the period is not one of its taps
    if (tapCount_ > 0) {
        const qint32 pause = qint32((t - lastTapUs_) / 1000);
        all_.Add(pause);
        // A pause that ends exactly at half time belongs to the second half.
        const bool second = (t - startUs_) * 2 >= qint64(duration_) * 1000;
        (second ? secondHalf_ : firstHalf_).Add(pause);
    }
    ++tapCount_;
    lastTapUs_ = t;
}

void TQTapping2::writePauses(QBase* host, const QString& suffix, const TQRspStats& pauses) {
    host->WriteResult(QStringLiteral("AveragePause") + suffix, pauses.avgText());
    host->WriteResult(QStringLiteral("StdevPause") + suffix, pauses.stdText());
    host->WriteResult(QStringLiteral("MinimalPause") + suffix, pauses.minText());
    host->WriteResult(QStringLiteral("MaximalPause") + suffix, pauses.maxText());
}

void TQTapping2::TimeUp() {
    if (!tapping_) return;
    tapping_ = false;
    ShowSpot(Handler());  // taps stop counting
    QBase* h = host();
    h->WriteResult(QStringLiteral("ClickCount"), QString::number(tapCount_));
    writePauses(h, QString(), all_);
    h->WriteResult(QStringLiteral("ClickCount1"), QString::number(tapCount_ - secondHalf_.Count));
    writePauses(h, QStringLiteral("1"), firstHalf_);
    h->WriteResult(QStringLiteral("ClickCount2"), QString::number(secondHalf_.Count));
    writePauses(h, QStringLiteral("2"), secondHalf_);
    Finish();
}

void TQTapping2::Stop() {
    tapping_ = false;
    TQTappBase::Stop();
}
