/*
 * Drives repeated walks of the hidden route. DoRun checks the route, SoundDone starts the first
 * run and the overall time limit, and each arrow press goes through move. A finished run shows the
 * message, and messageOver then starts another run or finishes. The arrows_ gate admits one press
 * at a time and stays shut while the message is up. cleanRuns_ counts consecutive error-free runs.
 */
#include "maze.h"

#include "engine/results.h"

TQMaze::TQMaze(QObject* owner) : TQMazeBase(owner), messagePos_(new TPersRect(20, 0, 80, 10, this)) {}

void TQMaze::DoRun() {
    TQFrame::DoRun();
    arrows_.close();
    // A route of fewer than two cells has no move to make, so the step ends at once.
    if (routeLength() < 2) {
        Finish();
        return;
    }
    cleanRuns_ = 0;
    if (soundFile().isEmpty()) SoundDone();
}

void TQMaze::SoundDone() {
    startRun();
    if (timeout_ > 0) taskTimer_.start(host()->scheduler(), timeout_, [this] { timedOut(); });
}

void TQMaze::startRun() {
    step_ = 0;
    ShowBoard();
    ShowArrows([this](Direction d) { move(d); });
    cleanRun_ = true;
    arrows_.open();
    if (!promptSound().isEmpty()) host()->PlayFile(promptSound(), std::nullopt, Handler());
}

void TQMaze::move(Direction direction) {
    if (!arrows_.take()) return;
    const QPoint to = target(cursor(), direction);
    // A move that misses the next route cell is refused and the run stops counting as clean, while
    // the cursor stays put. This includes a move off the top or left edge, which targets the
    // cursor's own cell.
    if (to != routeCell(step_ + 1)) {
        ShowCross(true);
        cleanRun_ = false;
        arrows_.open();
        return;
    }
    ++step_;
    MoveCursor(to);
    ShowTick(true);
    if (step_ + 1 < routeLength())
        arrows_.open();
    else
        runComplete();  // the arrows stay shut until the next run is set up
}

void TQMaze::runComplete() {
    // Any run with a wrong move resets the count; e.g. with Limit 2, runs clean, wrong, clean,
    // clean give 1, 0, 1, 2, and the task ends after the fourth.
    cleanRuns_ = cleanRun_ ? cleanRuns_ + 1 : 0;
    host()->ShowDigit(0, message_, messagePos_->rect(), Handler(), colors::WindowText);
    messageTimer_.start(host()->scheduler(), messageDuration_, [this] { messageOver(); });
}

void TQMaze::messageOver() {
    messageTimer_.kill();
    host()->ShowDigit(0, QString(), messagePos_->rect(), Handler(), colors::WindowText);
    if (cleanRuns_ < limit_) {
        startRun();
        return;
    }
    // Done: the task's time limit must not run out on whatever comes next.
    taskTimer_.kill();
    TallyTrial(host(), true);
    Finish();
}

void TQMaze::timedOut() {
    // endTask kills the message timer and shuts the arrows, so a run finishing near the limit
    // cannot start another run after the time-out.
    endTask();
    TallyTrial(host(), false);
    if (TQFlash* flash = onTimeout_)
        flash->Show(host(), Handler(this, [this](QObject*) { Finish(); }));
    else
        Finish();
}

void TQMaze::endTask() {
    arrows_.close();
    messageTimer_.kill();
    taskTimer_.kill();
    HideSign();
    host()->ClearScreen();
    host()->StopPlay();
}

void TQMaze::Stop() {
    arrows_.close();
    messageTimer_.kill();
    taskTimer_.kill();
    TQMazeBase::Stop();
}
