#pragma once
// A host on virtual time with a subject who watches the squares of the board, hears the beep
// and touches the squares.

#include "support/hostfixture.h"

#include "engine/color.h"

class SovmTest : public HostTest {
protected:
    SovmTest() { writeSilentWav(dataPath(QStringLiteral("Beep.wav")), 300); }

    // "a lit" for each square of the board lit now.
    QStringList litSquares() {
        QStringList lit;
        for (int i = 0; i < 9; ++i)
            if (screen().spots[i].visible && screen().spots[i].color == colors::Red) lit << QStringLiteral("%1 lit").arg(QChar('a' + i));
        return lit;
    }
    QPoint square(QChar letter) { return screen().spots[letter.toLatin1() - 'a'].bounds.center(); }
    // Touches the squares of `letters`, one every `everyMs`.
    void copy(const QString& letters, int everyMs = 500) {
        for (QChar l : letters) {
            touch(square(l));
            advance(everyMs - 50);
        }
    }
    int beeps() const { return int(log().count(QStringLiteral("PlayFile: \"Beep.wav\"."))); }
    // The squares lit, the beeps and the results, as they happen over `ms`.
    QStringList watchBoard(qint64 ms, const std::function<bool()>& until = nullptr) {
        return watch(ms, [this] { return litSquares(); }, QStringLiteral("Beep| = "), until);
    }
    // Answers one trial: waits for the beep and copies `answer`, or with "!" touches square
    // "a" before the beep; then waits until the trial is scored.
    void answerTrial(const QString& answer) {
        const int scored = host().tally().TallyTrials, heard = beeps();
        if (answer == QStringLiteral("!")) {
            ASSERT_TRUE(waitUntil([this] { return screen().spots[0].visible; }));
            touch(square(QLatin1Char('a')));
        } else {
            ASSERT_TRUE(waitUntil([this, heard] { return beeps() > heard; })) << "no beep";
            copy(answer);
        }
        ASSERT_TRUE(waitUntil([this, scored] { return host().tally().TallyTrials > scored; })) << "the trial never ended";
    }
};
