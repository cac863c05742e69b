// The window's spot-sequence task: the nine squares light one after another, a beep opens the
// response, and touches on the board add the nearest square's letter to the response.

#include "mulbase.h"

#include "engine/scheduler.h"

namespace {
constexpr Color kSpotIdle = colors::Teal;
constexpr Color kSpotLit = colors::Red;
}  // namespace

void MulBase::setSpotTimer(int ms) {
    if (spots_.timer)
        services_.scheduler->setInterval(spots_.timer, ms);
    else
        spots_.timer = services_.scheduler->start(ms, [this] { spotTick(); }, true);
}

void MulBase::stopSpotTimer() {
    if (spots_.timer) services_.scheduler->kill(spots_.timer);
    spots_.timer = 0;
}

void MulBase::StartSpotSequence(const QString& letters, int initialDelay, int onDuration, int gap, int afterDelay,
                                int responseTimeout, Handler onShown, Handler onInterrupted, Handler onResponseDone,
                                bool ignoreTouches) {
    SpotSequence& s = spots_;
    s.letters = letters;
    s.initialDelay = initialDelay;
    s.onDuration = onDuration;
    s.gap = gap;
    s.afterDelay = afterDelay;
    s.responseTimeout = responseTimeout;
    s.onShown = std::move(onShown);
    s.onInterrupted = std::move(onInterrupted);
    s.onResponseDone = std::move(onResponseDone);
    s.ignoreTouches = ignoreTouches;
    s.state = 0;
    s.response.clear();
    setSpotTimer(initialDelay);
    model_.instruction.visible = false;
    for (int i = 0; i < kSequenceSpots; ++i) {
        model_.spots[i].visible = true;
        // A square touched a moment ago (the touch that interrupted the last sequence)
        // finishes its flash.
        model_.spots[i].color = i == s.highlighted ? kSpotLit : kSpotIdle;
    }
    Q_EMIT changed();
}

void MulBase::spotTick() {
    SpotSequence& s = spots_;
    if (s.state == 0) {
        s.state = 1;
        s.step = 0;
        s.index = 0;
    }
    switch (s.state) {
    case 1: {
        const int spot = s.index < s.letters.size() ? s.letters.at(s.index).toLatin1() - 'a' : -1;
        if (s.step == 0) {
            if (spot >= 0 && spot < kSequenceSpots) {
                model_.spots[spot].visible = true;
                model_.spots[spot].color = kSpotLit;
            }
            setSpotTimer(s.onDuration);
            s.step = 1;
        } else {
            if (spot >= 0 && spot < kSequenceSpots) model_.spots[spot].color = kSpotIdle;
            s.index += 1;
            s.step = 0;
            if (s.index < s.letters.size()) {
                setSpotTimer(s.gap);
            } else {
                s.state = 2;
                setSpotTimer(s.afterDelay);
                if (s.onShown) s.onShown(this);
            }
        }
        Q_EMIT changed();
        break;
    }
    case 2:
        stopSpotTimer();
        if (s.onShown) s.onShown(this);
        PlayFile(QStringLiteral("Beep.wav"), std::nullopt, Handler());
        model_.buttons[0].onClick = Handler(this, [this](QObject*) { spotFinish(); });
        model_.buttons[0].enabled = true;
        if (s.responseTimeout > 0) setSpotTimer(s.responseTimeout);
        s.state = 3;
        break;
    case 3:
        spotFinish();
        break;
    default:
        stopSpotTimer();
        break;
    }
}

void MulBase::spotFinish() {
    stopSpotTimer();
    spots_.state = -1;
    if (spots_.onResponseDone) spots_.onResponseDone(this);
}

void MulBase::spotTouch(QPoint p) {
    SpotSequence& s = spots_;
    if (s.state < 0 || s.ignoreTouches) return;
    const bool beforeBeep = s.state <= 2;
    if (beforeBeep) {
        stopSpotTimer();
        s.state = -1;
    } else if (s.responseTimeout > 0) {
        setSpotTimer(s.responseTimeout);
    }
    // The nearest spot by its top-left corner; a touch far from every spot still counts for
    // the nearest one rather than being lost.
    int nearest = 0;
    qint64 best = -1;
    for (int i = 0; i < kSequenceSpots; ++i) {
        const QPoint d = p - model_.spots[i].bounds.topLeft();
        const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (best < 0 || dist < best) {
            best = dist;
            nearest = i;
        }
    }
    endSpotHighlight();
    s.response += QChar('a' + nearest);
    model_.spots[nearest].color = kSpotLit;
    s.highlighted = nearest;
    // The touched square flashes for as long as a square of the sequence is lit, also after
    // a touch that interrupted the sequence.
    s.highlightTimer = services_.scheduler->start(s.onDuration, [this] { endSpotHighlight(); }, false);
    Q_EMIT changed();
    // The step hears of an interruption only once the touch is in the response: it may start
    // its next sequence at once, and that one must begin empty and unlit.
    if (beforeBeep && s.onInterrupted) {
        const Handler interrupted = s.onInterrupted;
        interrupted(this);
    }
}

void MulBase::endSpotHighlight() {
    SpotSequence& s = spots_;
    if (s.highlighted < 0) return;
    services_.scheduler->kill(s.highlightTimer);
    s.highlightTimer = 0;
    // Only the touched square goes dark: a square the sequence has lit stays lit.
    const bool litBySequence = s.state == 1 && s.step == 1 && s.index < s.letters.size() &&
                               s.letters.at(s.index).toLatin1() - 'a' == s.highlighted;
    if (!litBySequence) model_.spots[s.highlighted].color = kSpotIdle;
    s.highlighted = -1;
    Q_EMIT changed();
}

void MulBase::StopSpotSequence() {
    stopSpotTimer();
    for (int i = 0; i < kSequenceSpots; ++i) model_.spots[i].visible = false;
    spots_.state = -1;
    Q_EMIT changed();
}

QString MulBase::GetSpotResponse() { return spots_.response; }
