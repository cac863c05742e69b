#pragma once
// Working memory, one-back: letters flash one at a time in a small box; whenever a letter is
// the same as the one just before it (a target) the subject taps a grey spot. The base holds
// the letter presentation, target detection and the tapping spot.

#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

#include <functional>

class TQWorkMemBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* LetterPos READ letterPos)
    Q_PROPERTY(int Duration MEMBER duration_)
    Q_PROPERTY(int Interval MEMBER interval_)
    Q_PROPERTY(QString Sequence MEMBER sequence_)
    Q_PROPERTY(TPersRect* TappingSpotPos READ tappingSpotPos)
    Q_PROPERTY(Color TappingSpotColor MEMBER tappingSpotColor_)
public:
    explicit TQWorkMemBase(QObject* owner = nullptr);

    void Stop() override;

    TPersRect* letterPos() const { return letterPos_; }
    TPersRect* tappingSpotPos() const { return tappingSpotPos_; }
    const QString& sequence() const { return sequence_; }

protected:
    using Continuation = std::function<void()>;
    // Shows the letters of `sequence`, each for Duration with Interval blank after it. Calls
    // `onLetter` as each letter comes on, then `onTarget` when it repeats the one before, and
    // `onEnd` Duration after the last letter came on.
    void PresentLetters(const QString& sequence, Continuation onTarget, Continuation onLetter, Continuation onEnd);
    // Ends the presentation early; no continuation is called any more.
    void StopLetters();
    // Whether the letter after the one on screen repeats it (false at the last letter).
    bool nextIsTarget() const;
    // The spot, taking taps to `onTap` (none: shown but inert).
    void ShowSpot(Handler onTap);
    // The middle of the spot, in percent, where a demonstration hand taps.
    QPoint spotCentre() const;

private:
    void ShowLetter();
    void LetterOff();

    TPersRect* letterPos_;
    int duration_ = 200;
    int interval_ = 2600;
    QString sequence_;
    TPersRect* tappingSpotPos_;
    Color tappingSpotColor_ = colors::Gray;

    int position_ = 1;  // 1-based: the letter on screen, or the one to come
    QString shown_;
    StepTimer letterTimer_;
    Continuation onLetter_, onTarget_, onEnd_;
};
