#include "satdemo.h"

namespace {
// The hand links this many circles before it shows an error, and that many after it.
constexpr int kLinkedFirst = 6;
constexpr int kLinkedAfterError = 2;
// The circle it touches out of turn, when there is one.
constexpr int kWrongCircle = 7;
constexpr int kHandTapMs = 300;
}

void TQSATdemo::DoRun() {
    TQFrame::DoRun();
    circles_ = BuildTrail(Handler(), Handler(), Handler());  // shown, but deaf to touches
    if (soundFile().isEmpty()) SoundDone();
}

void TQSATdemo::SoundDone() {
    if (!isRunning()) return;
    target_ = linked_ = 0;
    const bool linkingNarration = !soundFile3_.isEmpty();
    // Without a narration of its own, the linking goes with the second narration.
    join_.start([this, linkingNarration] {
        if (linkingNarration)
            startLinking();
        else if (shortDemo_)
            endShort();
        else
            demonstrateError();
    });
    PlayOrSkip(host(), soundFile2_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
    host()->ShowHand(100, 100);
    if (!linkingNarration) {
        linkStep();
    } else if (circles_ > 0) {
        host()->MoveHandToCircle(0, Handler(this, [this](QObject*) { join_.handFinished(); }));
    } else {
        join_.handFinished();
    }
}

void TQSATdemo::startLinking() {
    join_.start([this] { demonstrateError(); });
    host()->PlayFile(soundFile3_, std::nullopt, Handler(this, [this](QObject*) {
        if (shortDemo_)
            endShort();
        else
            join_.narrationFinished();
    }));
    // The hand is on the first circle already.
    if (circles_ > 0)
        tapAndLink(Handler(this, &TQSATdemo::linkStep));
    else
        linkStep();
}

void TQSATdemo::linkStep() {
    if (target_ >= kLinkedFirst || target_ >= circles_) {
        join_.handFinished();
        return;
    }
    host()->MoveHandToCircle(target_, Handler(this, [this](QObject*) { tapAndLink(Handler(this, &TQSATdemo::linkStep)); }));
}

void TQSATdemo::tapAndLink(Handler then) {
    ++target_;
    ++linked_;
    host()->LinkNextCircle();
    host()->ClickHand(kHandTapMs, std::move(then));
}

void TQSATdemo::demonstrateError() {
    join_.start([this] {
        host()->PlayFile(QStringLiteral("Wrong.wav"), std::nullopt, Handler());
        host()->ClickHand(kHandTapMs, Handler(this, &TQSATdemo::correct));
    });
    PlayOrSkip(host(), soundFile4_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
    // Any circle but the next one is out of turn; the first is, once it is linked.
    const int wrong = circles_ > kWrongCircle ? kWrongCircle : linked_ + 1 < circles_ ? linked_ + 1 : linked_ > 0 ? 0 : -1;
    if (wrong >= 0)
        host()->MoveHandToCircle(wrong, Handler(this, [this](QObject*) { join_.handFinished(); }));
    else
        join_.handFinished();
}

void TQSATdemo::correct() {
    join_.start([this] { closing(); });
    PlayOrSkip(host(), soundFile5_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
    correctStep(kLinkedAfterError);
}

void TQSATdemo::correctStep(int left) {
    if (left > 0 && linked_ < circles_) {
        host()->MoveHandToCircle(linked_, Handler(this, [this, left](QObject*) {
            tapAndLink(Handler(this, [this, left](QObject*) { correctStep(left - 1); }));
        }));
        return;
    }
    host()->MoveHand(0, 100, Handler(this, [this](QObject*) { join_.handFinished(); }));
}

void TQSATdemo::closing() {
    host()->HideHand();
    PlayOrSkip(host(), soundFile6_, Handler(this, [this](QObject*) { Finish(); }));
}

void TQSATdemo::endShort() {
    // The hand leaves with the step; HideHand also stops a glide or tap under way.
    join_.start(nullptr);
    host()->HideHand();
    Finish();
}

void TQSATdemo::Stop() {
    join_.start(nullptr);
    if (host()) host()->HideHand();
    TQSATbase::Stop();
}
