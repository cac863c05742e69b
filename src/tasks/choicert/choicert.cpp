/*
 * Runs the scored trials as a chain of callbacks: NextTrial waits for the base, BaseHeld runs the
 * fore-period, TargetLit lights the target and starts the reaction clock, and TargetTouched writes
 * the time and moves on. One StepTimer carries the time-out and the fore-period in turn, so each
 * stage kills it before arming it again. The gate target_ lets one touch per lit target count and
 * is closed on time-out and stop. Each way of ending tallies the step once: true after the last
 * trial, false on too many false starts or a time-out.
 */
#include "choicert.h"

#include "engine/results.h"

// The counters are reset here, not only at construction, so a run starts at trial 0 with no false
// starts carried over.
void TQChoiceRT::DoRun() {
    TQFrame::DoRun();
    ShowTargets();
    trial_ = 0;
    falseStarts_ = 0;
    target_.close();
    NextTrial();
}

void TQChoiceRT::startTimeout() {
    // A Timeout of 0 or below leaves the timer idle, so that wait has no limit.
    if (timeout_ > 0) timer_.start(host()->scheduler(), timeout_, [this] { TimedOut(); });
}

void TQChoiceRT::NextTrial() {
    timer_.kill();
    if (!isRunning()) return;  // a feedback message outlived the step
    // Past the last line every trial was answered, and the whole step is tallied once as a
    // success.
    if (trial_ >= sequenceS_.size()) {
        TallyTrial(host(), true);
        Finish();
        return;
    }
    ShowBase(Handler(this, &TQChoiceRT::BaseHeld), Handler(this, &TQChoiceRT::FalseStart));
    startTimeout();
    // A finger still on the base from before starts the fore-period without a new press.
    int x = 0, y = 0;
    bool down = false;
    host()->GetLastTouch(x, y, down);
    const TPersRect* base = basePos();
    // The bounds are inclusive on all four edges, so a touch exactly on the base's border counts
    // as on it.
    if (down && x >= base->left() && x <= base->left() + base->width() && y >= base->top() && y <= base->top() + base->height())
        BaseHeld();
}

void TQChoiceRT::BaseHeld() {
    timer_.kill();
    // The press handler is dropped so a second press cannot restart the fore-period. Killing the
    // timer first cancels the time-out, so the fore-period itself is never timed out.
    ShowBase(Handler(), Handler(this, &TQChoiceRT::FalseStart));
    host()->SetSpotBorder(0, true);
    // A line such as "3 1500" waits 1500 ms; a line whose period cannot be read waits 2000 ms.
    timer_.start(host()->scheduler(), ForePeriodOf(sequenceS_.value(trial_)), [this] { TargetLit(); });
}

void TQChoiceRT::FalseStart() {
    timer_.kill();
    ShowBase(Handler(), Handler());
    ++falseStarts_;
    // With the default FailStartMax of 0 the first false start ends the step; with 2 the third one
    // does.
    if (falseStarts_ > failStartMax_) {
        TallyTrial(host(), false);
        Finish();
        return;
    }
    // The same trial again.
    if (TQFlash* f = onFailStart_)
        f->Show(host(), Handler(this, &TQChoiceRT::NextTrial));
    else
        NextTrial();
}

void TQChoiceRT::TargetLit() {
    timer_.kill();
    host()->ActivateColorSpot(TargetOf(sequenceS_.value(trial_)), spotNormalColor_, Handler(this, &TQChoiceRT::TargetTouched),
                              spotHighlightColor_);
    reaction_.start(host());
    target_.open();
    // Lifting the finger now only takes the ring off the base.
    ShowBase(Handler(), Handler(this, [this](QObject*) { host()->SetSpotBorder(0, false); }));
    host()->SetSpotBorder(0, true);
    // The time-out is armed again for the response, so a target never touched ends the step
    // through TimedOut.
    startTimeout();
}

void TQChoiceRT::TargetTouched() {
    // A touch after the gate has closed (time-out, stop), or a second touch of the same target, is
    // ignored.
    if (!target_.take()) return;
    host()->ActivateColorSpot(0, spotNormalColor_, Handler(), spotNormalColor_);
    // Keys run from 0: the first trial's reaction time is written under "0".
    host()->WriteResult(QString::number(trial_), QString::number(reaction_.elapsedMs()));
    // Only a touched target advances the trial; a false start repeats the same line.
    ++trial_;
    NextTrial();
}

void TQChoiceRT::TimedOut() {
    timer_.kill();
    // The lit target goes out before the feedback, so a late touch answers nothing.
    target_.close();
    host()->ActivateColorSpot(0, spotNormalColor_, Handler(), spotNormalColor_);
    ShowBase(Handler(), Handler());
    // Unlike a false start, a time-out is never retried: the step fails at once.
    TallyTrial(host(), false);
    if (TQFlash* f = onTimeout_)
        f->Show(host(), Handler(this, [this](QObject*) { Finish(); }));
    else
        Finish();
}

void TQChoiceRT::Stop() {
    timer_.kill();
    target_.close();
    TQChoiceRTBase::Stop();
}
