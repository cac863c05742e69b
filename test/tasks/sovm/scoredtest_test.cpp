// The scored visual memory span test: when the squares light and the beep sounds, how the
// answer closes, fail starts, the stop rule, the messages between trials and the results.

#include "sovmfixture.h"

#include "tasks/sovm/sovm.h"

namespace {

class SovmScored : public SovmTest {
protected:
    // A test with the battery's timing (start-up 1000, lit 200, dark 800, delay 4800, time-out 5000).
    TQSovm* makeTest(const QStringList& sequences, int maxAllowedFailure = 1) {
        // Each call lays out a fresh form and starts a session before the step is added, so
        // results and the tally belong to that session; the handler given to GoToFrame bumps
        // `finished` each time the step ends.
        form();
        host().StartSession();
        auto* t = add<TQSovm>(QStringLiteral("SOVMtest1"));
        t->setProperty("Sequences", sequences);
        t->setProperty("MaxAllowedFailure", maxAllowedFailure);
        t->setProperty("InterStimInterval", 800);
        t->setProperty("DelayBeforeResponse", 4800);
        host().GoToFrame(t, Handler(t, [this](QObject*) { ++finished; }));
        return t;
    }
    // A message step captioned with its own name that times out after 100 ms, so messages between
    // trials pass quickly and can be told apart by their text on screen.
    TQFlash* flash(const QString& caption) {
        auto* f = add<TQFlash>(caption);
        f->setProperty("Caption", caption);
        f->setProperty("Timeout", 100);
        return f;
    }
    int finished = 0;
};

// Trace for "aei": after the 1000 ms start-up each square is lit 200 ms and then dark 800 ms, so
// a, e and i light at 1000, 2000 and 3000; i goes out at 3200, the beep follows 4800 ms later at
// 8000, and the 5000 ms time-out closes the empty answer at 13000.
TEST_F(SovmScored, SquaresLightInTurnThenTheBeepAndNoAnswerFailsAtTheTimeOut) {
    start(makeTest({QStringLiteral("aei")}));
    EXPECT_EQ(watchBoard(20000, [this] { return finished > 0; }),
              QStringList({"1000 +a lit", "1200 -a lit", "2000 +e lit", "2200 -e lit", "3000 +i lit", "3200 -i lit",
                           "8000 PlayFile: \"Beep.wav\".", "13000 SOVMtest1.TrialsAttempted = 1",
                           "13000 SOVMtest1.NumberCorrect = 0", "13000 SOVMtest1.LongestCorrect = 0"}));
    // An answer with no touches leaves the response empty, yet the trial is still tallied, as an
    // incorrect one.
    EXPECT_EQ(host().GetSpotResponse(), QString());
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
}

// Touches at 12000, 16000 and 20000 each restart the time-out, so the answer stays open and closes
// only at 25000.
TEST_F(SovmScored, EachTouchLightsItsSquareAndRestartsTheTimeOut) {
    start(makeTest({QStringLiteral("aei")}));
    advance(12000);  // the beep came at 8000; 4 s without a touch
    host().pointerDown(square(QLatin1Char('a')));
    EXPECT_EQ(litSquares(), QStringList({"a lit"}));
    // The square goes out exactly 200 ms after the press, while the finger is still down.
    advance(199);
    EXPECT_EQ(litSquares(), QStringList({"a lit"}));
    advance(1);
    EXPECT_EQ(litSquares(), QStringList());
    host().pointerUp(square(QLatin1Char('a')));
    advance(3800);  // 16000
    touch(square(QLatin1Char('e')));
    advance(3950);  // 20000
    host().pointerDown(square(QLatin1Char('i')));
    // The time-out counts from the press: i is never released, yet the answer closes 5000 ms after
    // its pointerDown.
    advance(4999);
    EXPECT_EQ(finished, 0);
    advance(1);  // 5000 ms after the last touch
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(host().GetSpotResponse(), QStringLiteral("aei"));
    EXPECT_EQ(resultsOf(QStringLiteral("SOVMtest1")), QStringList({"TrialsAttempted=1", "NumberCorrect=1", "LongestCorrect=3"}));
    EXPECT_EQ(host().tally().TallyCorrect, 1);
}

// A touch at 5000, after the last square went out at 3200 but before the beep at 8000, ends the
// trial at once: its message shows, the tally already counts it as incorrect, and the beep never
// plays.
TEST_F(SovmScored, ATouchBeforeTheBeepIsAFailStart) {
    TQSovm* t = makeTest({QStringLiteral("aei")});
    t->setAfterFailStart(flash(QStringLiteral("Wait for the tone.")));
    start(t);
    advance(5000);  // the squares have been shown; the beep is due at 8000
    touch(square(QLatin1Char('e')));
    EXPECT_TRUE(screen().flash.visible);
    EXPECT_EQ(screen().flash.text, QStringLiteral("Wait for the tone."));
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
    advance(10000);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(resultsOf(QStringLiteral("SOVMtest1")), QStringList({"TrialsAttempted=1", "NumberCorrect=0", "LongestCorrect=0"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(SovmScored, AFailStartsTouchFlashesAndDoesNotCarryIntoTheNextTrial) {
    // No message after the fail start: the next trial starts while the touch is handled.
    start(makeTest({QStringLiteral("ab"), QStringLiteral("cd")}, 2));
    // This touch comes before the first square has lit. Watched times count from here: g goes out
    // 200 ms later, and the second trial, begun at once, lights c after its own 1000 ms start-up.
    advance(500);
    host().pointerDown(square(QLatin1Char('g')));
    // The touched square flashes for the lit time; the next trial's board starts unlit.
    EXPECT_EQ(watchBoard(1300), QStringList({"200 -g lit", "1000 +c lit", "1200 -c lit"}));
    // The release lands inside the second trial, yet that trial is still scored correct once "cd"
    // is copied.
    host().pointerUp(square(QLatin1Char('g')));
    answerTrial(QStringLiteral("cd"));
    EXPECT_EQ(resultsOf(QStringLiteral("SOVMtest1")), QStringList({"TrialsAttempted=2", "NumberCorrect=1", "LongestCorrect=2"}));
}

struct SovmStopCase {
    const char* what;
    QStringList sequences;
    int maxAllowedFailure;
    QStringList answers;  // per trial presented: the squares copied, "!" for a fail start
    QStringList results;
    int tallyCorrect;
};

// Prints a case as its description in gtest output instead of as raw bytes.
void PrintTo(const SovmStopCase& c, std::ostream* os) { *os << c.what; }

class SovmStopRule : public SovmScored, public ::testing::WithParamInterface<SovmStopCase> {};

TEST_P(SovmStopRule, TrialsAndResults) {
    const SovmStopCase& c = GetParam();
    start(makeTest(c.sequences, c.maxAllowedFailure));
    for (const QString& a : c.answers) answerTrial(a);
    // The extra 30 s lets the test end on its own; a tally equal to the number of answers shows
    // that no trial was presented after the stop rule fired.
    advance(30000);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(resultsOf(QStringLiteral("SOVMtest1")), c.results);
    EXPECT_EQ(host().tally().TallyTrials, c.answers.size());
    EXPECT_EQ(host().tally().TallyCorrect, c.tallyCorrect);
}

// In the first case, "abc" is right, then "abdc" and "" are two failures at length 4, more than
// MaxAllowedFailure 1, so "cdef" is never shown. In the second, the failure on "fg" ends the test
// even though the failure on "cde" came at another length. "az" holds a square the board lacks, so
// no answer can match it. An empty list still writes all three results as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SovmStopRule,
    ::testing::Values(
        SovmStopCase{"two failures at length 4 after a success at length 3", {"abc", "abcd", "bcde", "cdef"}, 1,
                 {"abc", "abdc", ""}, {"TrialsAttempted=3", "NumberCorrect=1", "LongestCorrect=3"}, 1},
        SovmStopCase{"a longer sequence starts the count again", {"ab", "cde", "fg", "hi"}, 1, {"ba", "", "gf"},
                 {"TrialsAttempted=3", "NumberCorrect=0", "LongestCorrect=0"}, 0},
        SovmStopCase{"fail starts count as failures", {"ab", "cd", "ef"}, 1, {"!", "!"},
                 {"TrialsAttempted=2", "NumberCorrect=0", "LongestCorrect=0"}, 0},
        SovmStopCase{"MaxAllowedFailure 2 tolerates two failures at one length", {"ab", "cd", "ef", "gh"}, 2, {"!", "", "ef", "hg"},
                 {"TrialsAttempted=4", "NumberCorrect=1", "LongestCorrect=2"}, 1},
        SovmStopCase{"the same square twice is its letter twice", {"aa", "bhb"}, 1, {"aa", "bhb"},
                 {"TrialsAttempted=2", "NumberCorrect=2", "LongestCorrect=3"}, 2},
        SovmStopCase{"a letter outside a to i cannot be copied", {"az"}, 1, {"a"}, {"TrialsAttempted=1", "NumberCorrect=0", "LongestCorrect=0"}, 0},
        SovmStopCase{"an empty list", {}, 1, {}, {"TrialsAttempted=0", "NumberCorrect=0", "LongestCorrect=0"}, 0}));

TEST_F(SovmScored, MessagesBetweenTrials) {
    TQSovm* t = makeTest({QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")});
    t->setAfterFailStart(flash(QStringLiteral("fail start")));
    t->setAfterWrong(flash(QStringLiteral("wrong")));
    t->setAfterTimeOut(flash(QStringLiteral("answer closed")));
    t->setNextTrial(flash(QStringLiteral("next trial")));
    QStringList shown;
    // Adds a visible message's text only when it differs from the last one recorded, so a message
    // seen on many polls is listed once. It always returns false, so the other half of each wait
    // decides when the wait ends.
    const auto flashes = [this, &shown] {
        if (screen().flash.visible && (shown.isEmpty() || shown.last() != screen().flash.text)) shown << screen().flash.text;
        return false;
    };
    start(t);
    EXPECT_TRUE(waitUntil([&] { return flashes() || beeps() == 1; }));
    copy(QStringLiteral("ab"));  // right
    EXPECT_TRUE(waitUntil([&] { return flashes() || (!screen().flash.visible && shown.contains(QStringLiteral("next trial"))); }));
    touch(square(QLatin1Char('c')));  // fail start
    EXPECT_TRUE(waitUntil([&] { return flashes() || beeps() == 2; }));
    copy(QStringLiteral("fe"));  // wrong: the second failure at length 2 ends the test
    EXPECT_TRUE(waitUntil([&] { return flashes() || finished > 0; }));
    // After a right copy or a wrong one, "answer closed" comes first, and only then "next trial"
    // or "wrong"; a fail start shows its own message straight away.
    EXPECT_EQ(shown, QStringList({"answer closed", "next trial", "fail start", "next trial", "answer closed", "wrong"}));
    EXPECT_EQ(resultsOf(QStringLiteral("SOVMtest1")), QStringList({"TrialsAttempted=3", "NumberCorrect=1", "LongestCorrect=2"}));
}

TEST_F(SovmScored, StopWritesNothingAndLeavesNoWaitsBehind) {
    TQSovm* t = makeTest({QStringLiteral("ab"), QStringLiteral("cd")});
    start(t);
    advance(3000);
    // Stopping at 3000, during the presentation, cancels the pending beep and time-out: 60 s later
    // a touch still produces no results, no finish, no beep and no tally.
    t->Stop();
    advance(60000);
    touch(square(QLatin1Char('a')));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

}  // namespace
