#pragma once
// The narrated maze demonstration: the start and finish cells blink while the narration
// names them; the hand then presses the arrows, one accepted move, one refused move and
// another accepted one, each in step with its narration, and walks the rest of the route
// Repeat times, staging wrong moves on the first walks. With ShortDemo it ends after the
// start and finish have been shown.

#include "engine/narration.h"
#include "mazebase.h"

class TQMazeDemo : public TQMazeBase {
    Q_OBJECT
    Q_PROPERTY(QString SoundFile2 MEMBER soundFile2_)
    Q_PROPERTY(QString SoundFile3 MEMBER soundFile3_)
    Q_PROPERTY(QString SoundFile4 MEMBER soundFile4_)
    Q_PROPERTY(QString SoundFile5 MEMBER soundFile5_)
    Q_PROPERTY(QString SoundFile6 MEMBER soundFile6_)
    Q_PROPERTY(QString SoundFile7 MEMBER soundFile7_)
    Q_PROPERTY(QString SoundFile8 MEMBER soundFile8_)
    Q_PROPERTY(int Repeat MEMBER repeat_)
    Q_PROPERTY(bool ShortDemo MEMBER shortDemo_)
public:
    explicit TQMazeDemo(QObject* owner = nullptr) : TQMazeBase(owner) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

    // Where the hand presses each arrow, in percent of the window.
    static QPoint handPoint(Direction direction);

private:
    // Six 100 ms ticks alternating the background colour and `colour` on `cell`, then `then`.
    void blink(QPoint cell, Color colour, std::function<void()> then);
    void blinkTick();
    void startAndFinishShown();
    void firstMove();
    void firstMoveReached();
    void refusedMove();
    void refusedMoveReached();
    void secondMove();
    void autoStep();
    void walkAgain();
    // Moves the hand to an arrow and presses it; `onPress` runs as the press starts.
    void pressArrow(Direction direction, std::function<void()> onPress);
    // A direction from the cursor that is not the route's next one, for a staged wrong move.
    Direction wrongDirection(Direction right, Direction preferred) const;

    QString soundFile2_, soundFile3_, soundFile4_, soundFile5_, soundFile6_, soundFile7_, soundFile8_;
    int repeat_ = 3;
    bool shortDemo_ = false;

    int step_ = 0;  // route cells walked in this run
    int runsWalked_ = 0;
    bool previousAccepted_ = true;
    QPoint blinkCell_;
    Color blinkColour_;
    int blinkTicks_ = 0;
    std::function<void()> afterBlink_;
    StepTimer blinkTimer_;
    StepTimer pause_;
    NarrationHandJoin join_;
};
