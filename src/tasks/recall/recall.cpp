/*
 * Shows each entry of Words in turn, for Interval ms or for the length of its sound. It then
 * switches to a counting screen where "Next" adds one to the count and "Finished" ends the step.
 * nextWord calls itself again through the timer or the sound's end handler, with index_ as the
 * position.
 */
#include "recall.h"

namespace {
constexpr int kWithoutSoundMs = 2000;
const PercentRect kWordRect{0, 20, 100, 40};
const PercentRect kCountRect{0, 90, 100, 95};
const PercentRect kNext{20, 70, 40, 80};
const PercentRect kFinished{60, 70, 80, 80};
}  // namespace

void TQRecall::DoRun() {
    TQFrame::DoRun();
    index_ = 0;
    // The gate stays closed through the word display and opens only with the counting screen.
    gate_.close();
    nextWord();
}

void TQRecall::nextWord() {
    timer_.kill();
    if (index_ >= words_.size()) {
        showCounting();
        return;
    }
    // "house;Sounds\\h.wav" gives the word "house" and the sound "Sounds\\h.wav"; "house" alone
    // has no sound.
    const QString line = words_.at(index_++);
    const qsizetype separator = line.indexOf(QLatin1Char(';'));
    const QString word = separator < 0 ? line : line.left(separator);
    const QString sound = separator < 0 ? QString() : line.mid(separator + 1);
    host()->ShowDigit(0, word, kWordRect, Handler(), colors::WindowText);
    if (sound.isEmpty()) {
        // With no sound and Interval below 1, each word stays 2000 ms.
        timer_.start(host()->scheduler(), interval_ < 1 ? kWithoutSoundMs : interval_, [this] { nextWord(); });
    } else if (interval_ < 1) {
        host()->PlayFile(sound, std::nullopt, Handler(this, [this](QObject*) { nextWord(); }));
    } else {
        // With both a sound and an Interval, the sound plays unwatched and the timer alone moves
        // on.
        host()->PlayFile(sound, std::nullopt, Handler());
        timer_.start(host()->scheduler(), interval_, [this] { nextWord(); });
    }
}

void TQRecall::showCounting() {
    host()->ClearScreen();
    host()->SetMemo(instructions_, 50);
    host()->SetButton(0, QStringLiteral("Next"), kNext, Handler(this, &TQRecall::wordCounted), 0, colors::Black);
    host()->SetButton(1, QStringLiteral("Finished"), kFinished, Handler(this, [this](QObject*) {
        if (!gate_.take()) return;
        Finish();
    }), 0, colors::Black);
    // Starting at -1, the call below shows "0 words recorded so far."
    counted_ = -1;
    countOneMore();  // the count starts at 0
    gate_.open();
}

void TQRecall::wordCounted() {
    // isOpen, not take: "Next" may be pressed any number of times, and only "Finished" takes the
    // gate.
    if (!gate_.isOpen()) return;
    countOneMore();
}

void TQRecall::countOneMore() {
    ++counted_;
    // 1 gives "1 word recorded so far."; 0 or 2 give "words".
    host()->ShowDigit(0, QStringLiteral("%1 word%2 recorded so far.").arg(counted_).arg(counted_ == 1 ? QString() : QStringLiteral("s")),
                      kCountRect, Handler(), colors::WindowText);
}

void TQRecall::Stop() {
    timer_.kill();
    gate_.close();
    TQFrame::Stop();
}
