/*
 * Plays the maze demonstration as a chain of callbacks. SoundDone blinks the start and finish
 * between their narrations. firstMove, refusedMove and secondMove each pair a hand movement with a
 * narration, and autoStep walks the rest of the route. join_ runs its continuation only once both
 * the hand and the narration report done, so each joined step waits for the slower of the two.
 * step_ and cursor() give the position the next move is computed from.
 */
#include "mazedemo.h"

namespace {
// Six 100 ms ticks make three off-on flashes over 600 ms.
constexpr int kBlinkTickMs = 100;
constexpr int kBlinkTicks = 6;
constexpr int kPressMs = 500;
constexpr int kPauseBetweenWalksMs = 800;
}  // namespace

QPoint TQMazeDemo::handPoint(Direction direction) {
    switch (direction) {
    case Up: return QPoint(50, 60);
    case Left: return QPoint(40, 75);
    case Right: return QPoint(65, 75);
    case Down: return QPoint(50, 90);
    }
    // Any other value falls back to the Up point.
    return QPoint(50, 60);
}

void TQMazeDemo::DoRun() {
    TQFrame::DoRun();
    join_.start(nullptr);
    ShowBoard();
    ShowArrows(nullptr);  // the arrows are shown; pressing them does nothing here
    if (soundFile().isEmpty()) SoundDone();
}

void TQMazeDemo::SoundDone() {
    // Each blink finishes before its narration plays, and the finish cell blinks only after the
    // start's narration ends.
    blink(routeCell(0), startColor(), [this] {
        PlayOrSkip(host(), soundFile2_, Handler(this, [this](QObject*) {
            blink(routeCell(routeLength() - 1), finishColor(), [this] {
                PlayOrSkip(host(), soundFile3_, Handler(this, [this](QObject*) { startAndFinishShown(); }));
            });
        }));
    });
}

void TQMazeDemo::blink(QPoint cell, Color colour, std::function<void()> then) {
    blinkCell_ = cell;
    blinkColour_ = colour;
    blinkTicks_ = 0;
    afterBlink_ = std::move(then);
    blinkTimer_.start(host()->scheduler(), kBlinkTickMs, [this] { blinkTick(); }, true);
}

void TQMazeDemo::blinkTick() {
    ++blinkTicks_;
    // Odd ticks show the background and even ones the colour, so the sixth tick leaves the cell in
    // `colour`.
    const Color shown = blinkTicks_ % 2 == 1 ? backgroundColor() : blinkColour_;
    host()->SetMazeCell(blinkCell_.x(), blinkCell_.y(), int(shown.value));
    if (blinkTicks_ < kBlinkTicks) return;
    blinkTimer_.kill();
    if (auto then = std::move(afterBlink_)) {
        afterBlink_ = nullptr;
        then();
    }
}

void TQMazeDemo::startAndFinishShown() {
    // The hand's tour needs a route of at least three cells.
    if (shortDemo_ || routeLength() < 3) {
        Finish();
        return;
    }
    firstMove();
}

void TQMazeDemo::pressArrow(Direction direction, std::function<void()> onPress) {
    const QPoint at = handPoint(direction);
    host()->MoveHand(at.x(), at.y(), Handler(this, [this, onPress](QObject*) {
        host()->ClickHand(kPressMs, Handler());
        onPress();
    }));
}

TQMazeBase::Direction TQMazeDemo::wrongDirection(Direction right, Direction preferred) const {
    // When preferred is the right direction, the first of Down, Left, Right, Up that differs is
    // used; e.g. right = Down gives Left.
    if (preferred != right) return preferred;
    for (Direction d : {Down, Left, Right, Up})
        if (d != right) return d;
    return Down;
}

void TQMazeDemo::firstMove() {
    join_.start([this] { firstMoveReached(); });
    host()->ShowHand(100, 100);
    // The hand only travels to the arrow here. The press, tick and cursor move wait for
    // firstMoveReached, which runs once the hand has arrived and the narration has ended.
    const QPoint at = handPoint(directionTo(cursor(), routeCell(1)));
    host()->MoveHand(at.x(), at.y(), Handler(this, [this](QObject*) { join_.handFinished(); }));
    PlayOrSkip(host(), soundFile4_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
}

void TQMazeDemo::firstMoveReached() {
    ShowTick(true);
    MoveCursor(routeCell(1));
    // step_ counts cells walked, so the cursor on routeCell(1) is step 1.
    step_ = 1;
    host()->ClickHand(kPressMs, Handler(this, [this](QObject*) {
        PlayOrSkip(host(), soundFile5_, Handler(this, [this](QObject*) { refusedMove(); }));
    }));
}

void TQMazeDemo::refusedMove() {
    join_.start([this] { refusedMoveReached(); });
    // Right is pressed as the staged wrong move unless Right is correct, in which case Down is
    // pressed; the cross shows but the cursor stays.
    const QPoint at = handPoint(wrongDirection(directionTo(cursor(), routeCell(2)), Right));
    host()->MoveHand(at.x(), at.y(), Handler(this, [this](QObject*) { join_.handFinished(); }));
    PlayOrSkip(host(), soundFile6_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
}

void TQMazeDemo::refusedMoveReached() {
    ShowCross(true);
    host()->ClickHand(kPressMs, Handler(this, [this](QObject*) {
        PlayOrSkip(host(), soundFile7_, Handler(this, [this](QObject*) { secondMove(); }));
    }));
}

void TQMazeDemo::secondMove() {
    // This move is not joined with a narration. The final narration starts only after the tick's
    // 800 ms.
    pressArrow(directionTo(cursor(), routeCell(2)), [this] {
        MoveCursor(routeCell(2));
        ShowTick(true, [this] {
            // From here the hand walks on by itself while the last narration plays; the step
            // ends when both are done.
            join_.start([this] { Finish(); });
            PlayOrSkip(host(), soundFile8_, Handler(this, [this](QObject*) { join_.narrationFinished(); }));
            step_ = 2;
            runsWalked_ = 0;
            previousAccepted_ = true;
            autoStep();
        });
    });
}

void TQMazeDemo::autoStep() {
    // On the last cell a walk is over. With Repeat 3, runsWalked_ reaches 1 and 2 and two more
    // walks from the start follow, each after an 800 ms pause; the hand leaves when it reaches 3.
    if (step_ + 1 >= routeLength()) {
        ++runsWalked_;
        if (runsWalked_ < repeat_) {
            pause_.start(host()->scheduler(), kPauseBetweenWalksMs, [this] { walkAgain(); });
            return;
        }
        // The hand leaves to (0, 100) and is hidden before reporting done; Finish also waits on
        // join_ for the last narration.
        host()->MoveHand(0, 100, Handler(this, [this](QObject*) {
            host()->HideHand();
            join_.handFinished();
        }));
        return;
    }
    const QPoint next = routeCell(step_ + 1);
    const Direction right = directionTo(cursor(), next);
    // Wrong moves are staged only while runsWalked_ < repeat_ - 2, and previousAccepted_ makes the
    // correct move follow each one. With Repeat 3 only the first walk has them; with Repeat 2 or
    // less, none do.
    if (runsWalked_ < repeat_ - 2 && previousAccepted_) {
        // A staged wrong move first, refused without a sound; then the same cell is tried again.
        previousAccepted_ = false;
        pressArrow(wrongDirection(right, Down), [this] { ShowCross(false, [this] { autoStep(); }); });
        return;
    }
    previousAccepted_ = true;
    pressArrow(right, [this, next] {
        MoveCursor(next);
        ++step_;
        ShowTick(false, [this] { autoStep(); });
    });
}

void TQMazeDemo::walkAgain() {
    pause_.kill();
    // A fresh board puts the cursor back on the start, and the walk restarts from step 0.
    ShowBoard();
    step_ = 0;
    autoStep();
}

void TQMazeDemo::Stop() {
    blinkTimer_.kill();
    pause_.kill();
    afterBlink_ = nullptr;
    join_.start(nullptr);
    if (host()) host()->HideHand();
    TQMazeBase::Stop();
}
