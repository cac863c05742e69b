/*
 * Runs the step machinery. EnterStep makes a step current on the host and runs it, directly while
 * the nesting is shallow and through the scheduler beyond MaxNestedSteps. TQFlash ends its message
 * by timer or sound and then calls its done handler. TQTransit shows an optional farewell, then
 * enters the next step or ends the sub-sequence. TQFrame keeps a running flag and a serial, so
 * Finish hands over once per run and continuations from an ended run are dropped.
 */
#include "frame.h"

#include "scheduler.h"

#include <QPointer>

// ---- entering steps ------------------------------------------------------------------------

namespace {

// Counts only Run calls still on the stack; a Run that returns to the event loop lowers it again.
int nestedSteps = 0;  // steps being entered, one inside the other, right now

void runNested(QBase* host, TQFrameBase* step, bool skipIntro) {
    ++nestedSteps;
    step->Run(host, skipIntro);
    --nestedSteps;
}

}  // namespace

void EnterStep(QBase* host, TQFrameBase* step, Handler onReturn, bool skipIntro) {
    // The step becomes current before it runs, even when its Run is deferred to the queue.
    host->GoToFrame(step, std::move(onReturn));
    // The k-th nested entry sees k-1. The 32nd sees 31 and runs at once; the 33rd sees 32 and is
    // posted, so its Run starts later with the count back at 0.
    if (nestedSteps < MaxNestedSteps) {
        runNested(host, step, skipIntro);
        return;
    }
    // The step is guarded: if it is destroyed before the queue reaches it, nothing runs.
    host->scheduler().post([host, target = QPointer<TQFrameBase>(step), skipIntro] {
        if (target) runNested(host, target, skipIntro);
    });
}

// ---- TQFlash -------------------------------------------------------------------------------

TQFlash::TQFlash(QObject* owner) : QObject(owner), font_(Font::flashDefault()) {}

// With Timeout > 0 the timer ends the message and the sound gets no end handler. With Timeout <= 0
// the sound's end ends it, or it ends at once if there is no sound.
void TQFlash::Show(QBase* host, Handler onDone) {
    host_ = host;
    onDone_ = std::move(onDone);
    host->ShowFlash(caption_, &font_);
    const bool timed = timeout_ > 0;
    if (timed) timer_.start(host->scheduler(), timeout_, [this] { Done(this); });
    if (soundFile_.isEmpty()) {
        if (!timed) Done(this);
    } else {
        host->PlayFile(soundFile_, std::nullopt, timed ? Handler() : Handler(this, &TQFlash::Done));
    }
}

// The handler is moved out before it is called, so a second Done (from timer and sound) finds
// none. A handler that shows this flash again also keeps its new one.
void TQFlash::Done(QObject*) {
    timer_.kill();
    if (QBase* host = host_) {
        host->HideFlash();
        host->StopPlay();
        host_ = nullptr;
    }
    if (onDone_) {
        Handler done = std::move(onDone_);
        onDone_.clear();
        done(this);
    }
}

// Only the host the message shows on can cancel it; the waiting handler is dropped uncalled.
void TQFlash::Cancel(QBase* host) {
    if (!host_ || host_ != host) return;
    timer_.kill();
    onDone_.clear();
    host_ = nullptr;
    host->HideFlash();
    if (!soundFile_.isEmpty()) host->StopPlay();
}

// Without a flash, `then` runs synchronously with a null sender.
void FlashThen(QBase* host, TQFlash* flash, Handler then) {
    if (flash)
        flash->Show(host, std::move(then));
    else
        then(nullptr);
}

// ---- TQTransit -----------------------------------------------------------------------------

void TQTransit::Go(QBase* host) {
    // Kept so that Proceed, called later from the message's end, knows where to enter.
    host_ = host;
    if (info_)
        info_->Show(host, Handler(this, &TQTransit::Proceed));
    else
        Proceed();
}

void TQTransit::Proceed() {
    QBase* host = host_;
    if (!host) return;
    if (TQFrameBase* next = next_) {
        // An empty handler enters the next step without pushing a return.
        EnterStep(host, next, Handler(), skipIntro_);
    } else {
        // Without a next step, the running sub-sequence ends.
        host->FrameFinished();
    }
}

// ---- TQFrame -------------------------------------------------------------------------------

TQFrame::TQFrame(QObject* owner) : TQFrameBase(owner), transit_(new TQTransit(this)) {}

void TQFrame::Run(QBase* host, bool skipIntro) {
    if (TQFrame* r = resetOnEntry_) r->ResetFor(host);
    host_ = host;
    running_ = true;
    // Invalidates continuations created by any earlier run.
    ++runSerial_;
    host->SetResultSection(Name());
    // The intro's end goes through ThisRun, so a Stop during the intro keeps DoRun from running.
    if (!intro_ || skipIntro)
        DoRun();
    else
        intro_->Show(host, ThisRun([this] { DoRun(); }));
}

void TQFrame::DoRun() {
    host_->HideFlash();
    host_->ClearScreen();
    host_->SetInstruction(caption_);
    if (!soundFile_.isEmpty())
        host_->PlayFile(soundFile_, std::nullopt, Handler(this, [this](QObject*) { SoundDone(); }));
}

// The serial changes even when the step never ran; without a host there is no window to clear.
void TQFrame::Stop() {
    running_ = false;
    ++runSerial_;
    if (!host_) return;
    host_->ClearScreen();
    host_->StopPlay();
    host_->StopClock();
}

void TQFrame::Finish() { FinishThrough(nullptr); }

void TQFrame::FinishThrough(TQTransit* transit) {
    if (!running_) return;
    running_ = false;  // before the hand-over, which may run this step again
    ++runSerial_;
    if (!transit) transit = transit_;
    if (transit)
        transit->Go(host_);
    else if (host_)
        host_->FrameFinished();
}

// Example: a handler made at serial 5 does nothing once Finish has raised the serial to 6.
Handler TQFrame::ThisRun(std::function<void()> then) {
    const quint64 serial = runSerial_;
    return Handler(this, [this, serial, then = std::move(then)](QObject*) {
        if (serial == runSerial_) then();
    });
}
