#include "tapping.h"

#include "engine/results.h"

namespace {
// SetTrafficLight's lamp values, in the order of the lights' published names.
enum Light { tlNone, tlRed, tlAmber, tlGreen };
// The signal steps a second apart; the instruction plays alongside and is not waited for.
constexpr int kLightStepMs = 1000;
}

void TQTapping::DoRun() {
    TQFrame::DoRun();
    host()->SetTrafficLight(tlRed, lightsPos_->rect());
    ShowSpot(Handler());
    phase_ = 0;
    tapCount_ = 0;
    timer_.start(host()->scheduler(), kLightStepMs, [this] { Tick(); }, true);
}

void TQTapping::Tick() {
    switch (phase_) {
    case 0:
        host()->SetTrafficLight(tlAmber, lightsPos_->rect());
        phase_ = 1;
        break;
    case 1:
        host()->SetTrafficLight(tlGreen, lightsPos_->rect());
        ShowSpot(Handler(this, &TQTapping::Tapped));
        timer_.start(host()->scheduler(), duration_, [this] { Tick(); });
        phase_ = 2;
        break;
    default:
        timer_.kill();
        host()->SetTrafficLight(tlNone, lightsPos_->rect());
        ShowSpot(Handler());
        host()->WriteResult(QStringLiteral("ClickCount"), QString::number(tapCount_));
        TallyTrial(host(), tapCount_ > 0);
        Finish();
        break;
    }
}

void TQTapping::Tapped() {
    if (isRunning() && phase_ == 2) ++tapCount_;
}

void TQTapping::Stop() {
    timer_.kill();
    TQTappBase::Stop();
}
