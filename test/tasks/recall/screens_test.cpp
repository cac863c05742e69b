// The narrated text screen of the demonstration tour and the older word display.

#include "spokenanswers.h"

#include "tasks/recall/recall.h"
#include "tasks/recall/recalldemo.h"

namespace {

using NarratedScreen = SpokenAnswersTest;

// The narration is 2500 ms of silence, so the step's end time can be checked exactly.
TEST_F(NarratedScreen, ShowsItsTextWhileTheNarrationPlaysOnceAndEndsWithIt) {
    sound(QStringLiteral("Sounds\\rec1demo.wav"), 2500);
    auto* s = add<TQRecallDemo>(QStringLiteral("REC1Demo"));
    s->setProperty("SoundFile", QStringLiteral("Sounds\\rec1demo.wav"));
    s->setProperty("Text", QStringList({"A list is read.", "Say the words."}));
    enter(s);
    // The Text lines are joined by newlines, with no trailing newline after the last one.
    EXPECT_EQ(screen().memo.caption, QStringLiteral("A list is read.\nSay the words."));
    ASSERT_TRUE(waitUntil([this] { return finished(); }));
    // The step ends when the narration ends.
    EXPECT_EQ(finishedAt, 2500);
    // The narration is played only once.
    EXPECT_EQ(log().filter(QStringLiteral("PlayFile: ")).size(), 1);
}

// Fixture for TQRecall. line() reads digits[0], or gives an empty string when it is hidden.
class WordDisplay : public SpokenAnswersTest {
protected:
    QString line() { return screen().digits[0].visible ? screen().digits[0].caption : QString(); }
};

TEST_F(WordDisplay, WordsForTheirIntervalOrTheirSoundThenACountOfWordsSaid) {
    sound(QStringLiteral("bell.wav"), 700);
    auto* s = add<TQRecall>(QStringLiteral("Words"));
    // In an entry such as "BELL;bell.wav", the text before the semicolon is shown and the file
    // after it is played.
    s->setProperty("Words", QStringList({"FACE", "BELL;bell.wav"}));
    s->setProperty("Interval", 0);
    s->setProperty("Instructions", QStringLiteral("Say the words, touching Next after each."));
    enter(s);
    EXPECT_EQ(line(), QStringLiteral("FACE"));
    // 1990 ms, then 10 ms more: FACE, which has no sound, changes to BELL at exactly 2000 ms.
    advance(1990);
    EXPECT_EQ(line(), QStringLiteral("FACE"));  // no sound: 2 s when Interval is below 1
    advance(10);
    EXPECT_EQ(line(), QStringLiteral("BELL"));
    // BELL stays for 700 ms, the length of bell.wav.
    advance(700);  // for as long as its sound
    EXPECT_EQ(line(), QStringLiteral("0 words recorded so far."));
    const QStringList counts = {"1 word recorded so far.", "2 words recorded so far."};
    for (const QString& expected : counts) {
        // Each touch on button 0 adds one to the count. The wording is singular at 1 and plural
        // from 2.
        touch(screen().buttons[0].bounds.center());
        EXPECT_EQ(line(), expected);
    }
    EXPECT_FALSE(finished());
    // Button 1 ends the step.
    touch(screen().buttons[1].bounds.center());
    EXPECT_TRUE(finished());
}

TEST_F(WordDisplay, AWordWithASoundStillWaitsItsInterval) {
    sound(QStringLiteral("bell.wav"), 700);
    auto* s = add<TQRecall>(QStringLiteral("Words"));
    s->setProperty("Words", QStringList({"BELL;bell.wav"}));
    // A 1500 ms interval is longer than the 700 ms sound, so BELL stays the full 1500 ms.
    s->setProperty("Interval", 1500);
    enter(s);
    advance(1490);
    EXPECT_EQ(line(), QStringLiteral("BELL"));
    advance(10);
    EXPECT_EQ(line(), QStringLiteral("0 words recorded so far."));
    // bell.wav is played once, even though the word waits longer than the sound.
    EXPECT_EQ(log().filter(QStringLiteral("PlayFile: \"bell.wav\".")).size(), 1);
}

}  // namespace
