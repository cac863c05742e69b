/*
 * Narrates the two-square demonstration: DoRun sets up two joins and shows "a" then "h" with
 * touches ignored. The board calls DemoStep twice, once when the last square goes out and again at
 * the beep; the beep stops the second narration and, on timers, starts the explanation and the
 * hand's two clicks. Closing narration waits for the explanation and clicks; finishing waits for
 * it and the hand leaving.
 */
#include "sovmdemo.h"

void TQSovmDemo::DoRun() {
    TQFrame::DoRun();  // the opening narration runs through the long start-up time
    calls_ = 0;
    timer_.kill();
    // Both joins are armed before the sequence starts, so no board callback can reach them unset.
    beforeClosing_.start([this] { PlayOrSkip(host(), soundFile4_, Handler(this, [this](QObject*) {
                                      beforeFinish_.narrationFinished();
                                  })); });
    beforeFinish_.start([this] { Finish(); });
    StartSequence(QStringLiteral("ah"), Handler(this, &TQSovmDemo::DemoStep), Handler(), Handler(), true);
}

void TQSovmDemo::DemoStep() {
    if (!isRunning()) return;
    ++calls_;
    if (calls_ == 1) {
        if (shortDemo_) {
            // The short version ends here. The board's beep would cut this narration short
            // and the step would never hear its end: the sequence stops before the beep.
            host()->StopSpotSequence();
            host()->PlayFile(QStringLiteral("Sounds\\Wait1.wav"), std::nullopt, Handler(this, [this](QObject*) { Finish(); }));
        } else if (!soundFile2_.isEmpty()) {
            host()->PlayFile(soundFile2_, std::nullopt, Handler());
        }
        return;
    }
    if (calls_ == 2) {
        // The beep cuts the second narration short, as it plays while the squares are shown.
        host()->StopPlay();
        timer_.start(host()->scheduler(), 1000, [this] { afterBeep(); });
    }
}

void TQSovmDemo::afterBeep() {
    timer_.kill();
    PlayOrSkip(host(), soundFile3_, Handler(this, [this](QObject*) { beforeClosing_.narrationFinished(); }));
    // The hand starts three seconds after the explanation begins, whether or not it has ended.
    timer_.start(host()->scheduler(), 3000, [this] { handShowsTheAnswer(); });
}

void TQSovmDemo::handShowsTheAnswer() {
    timer_.kill();
    host()->ShowHand(-10, 110);
    host()->MoveHandToSpot('a', Handler(this, [this](QObject*) {
        host()->ClickHand(500, Handler(this, [this](QObject*) {
            host()->MoveHandToSpot('h', Handler(this, [this](QObject*) {
                host()->ClickHand(500, Handler(this, &TQSovmDemo::clicksDone));
            }));
        }));
    }));
}

void TQSovmDemo::clicksDone() {
    host()->MoveHand(110, 50, Handler(this, [this](QObject*) {
        host()->HideHand();
        beforeFinish_.handFinished();
    }));
    // The closing narration may start while the hand is still gliding away; only the step's end
    // waits for the hand to be hidden.
    beforeClosing_.handFinished();
}

void TQSovmDemo::Stop() {
    // Restarting both joins with no action, together with killing the timer, keeps a late
    // narration end or hand callback from going on with a stopped demonstration.
    TQSovmBase::Stop();
    timer_.kill();
    beforeClosing_.start(nullptr);
    beforeFinish_.start(nullptr);
    if (host()) host()->HideHand();
}
