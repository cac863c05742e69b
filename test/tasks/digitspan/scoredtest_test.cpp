// The scored digit span test: presentation timing, the keypad, locking, how answers close,
// how they are scored, the stop rule and the three results.

#include "digitspan.h"

#include "engine/keypad.h"
#include "tasks/digitspan/vds.h"

namespace {

// Unlike the choice fixture, this one opens its form and session inside makeTest. It counts
// finishes in `finished`, so a test can check that the step ended exactly once, or not at all.
class ScoredTest : public DigitSpanTest {
protected:
    TQVDS* makeTest(const QStringList& sequences, bool reversed = false) {
        form();
        host().StartSession();
        auto* t = add<TQVDS>(QStringLiteral("VDStest1"));
        t->setProperty("Sequences", sequences);
        t->setProperty("Reversed", reversed);
        host().GoToFrame(t, Handler(t, [this](QObject*) { ++finished; }));
        return t;
    }
    int finished = 0;
};

// Each digit stays 1000 ms, the last one included, so three digits bring the keypad up at 3000 and
// clear the white box.
TEST_F(ScoredTest, DigitsAppearOnePerIntervalThenTheKeypad) {
    TQVDS* t = makeTest({QStringLiteral("179")});
    start(t);
    EXPECT_EQ(digitShown(), QStringLiteral("1"));  // the first digit at once
    EXPECT_TRUE(screen().whiteCard.visible);
    EXPECT_EQ(screen().whiteCard.bounds, QRect(409, 38, 205, 230));  // DigitPos 40,5 .. 60,35
    advance(999);
    EXPECT_EQ(digitShown(), QStringLiteral("1"));
    advance(1);
    EXPECT_EQ(digitShown(), QStringLiteral("7"));
    advance(1000);
    EXPECT_EQ(digitShown(), QStringLiteral("9"));
    EXPECT_FALSE(keypadUp());
    advance(999);
    EXPECT_FALSE(keypadUp());
    advance(1);  // the last digit stays a full interval
    EXPECT_TRUE(keypadUp());
    EXPECT_FALSE(screen().whiteCard.visible);
    EXPECT_EQ(digitShown(), QString());
}

// The pad spans 30..70 % across and 35..75 % down, 40 % each way. A key is a quarter of that, 10
// %, with an eighth, 5 %, between keys, so the columns start at 30, 45 and 60 %. Key 4 starts the
// second row, at 50 % down.
TEST_F(ScoredTest, KeypadKeysAreAQuarterOfThePadWithAnEighthBetween) {
    struct Key {
        int digit;
        PercentRect rect;
        QPoint centre;
    };
    const PercentRect pad{30, 35, 70, 75};
    for (const Key& k : {Key{1, {30, 35, 40, 45}, {35, 40}}, Key{5, {45, 50, 55, 60}, {50, 55}},
                         Key{9, {60, 65, 70, 75}, {65, 70}}, Key{4, {30, 50, 40, 60}, {35, 55}}}) {
        EXPECT_EQ(keypad::keyRect(pad, k.digit), k.rect) << k.digit;
        EXPECT_EQ(keypad::keyCentre(pad, k.digit), k.centre) << k.digit;
    }
    TQVDS* t = makeTest({QStringLiteral("5")});
    start(t);
    advance(1000);
    // With one digit, the keypad appears at 1000 ms, and the host logs the 5 key's pixel rectangle
    // as it is placed.
    EXPECT_TRUE(log().contains(QStringLiteral("SetButton: \"5\" at 460, 384 of size 103 by 76.")));
    EXPECT_EQ(screen().buttons[5].fontSize, 12);
}

TEST_F(ScoredTest, KeysAreLockedWhileDigitsAreShownAndEachKeyRestartsTheWait) {
    TQVDS* t = makeTest({QStringLiteral("12")});
    start(t);
    // Calling the key handler directly, while the digits are still showing, changes nothing.
    t->KeyPressed(1);  // during the presentation: ignored
    advance(2000);
    ASSERT_TRUE(keypadUp());
    advance(4000);
    type(QStringLiteral("1"));  // 4 s in: the 5 s wait starts again from here
    advance(4000);
    type(QStringLiteral("2"));
    advance(4000);
    EXPECT_TRUE(keypadUp());
    // The last key came at about 10250, and 5 s after it the answer closes and is scored.
    advance(1000);
    EXPECT_EQ(resultsOf(QStringLiteral("VDStest1")), QStringList({"TrialsAttempted=1", "NumberCorrect=1", "LongestCorrect=2"}));
    EXPECT_EQ(finished, 1);
}

// One row of the parameterised scoring test. `answers` are typed in order, and each one waits for
// the keypad and then for the tally to grow.
struct ScoringCase {
    const char* what;
    QStringList sequences;
    bool reversed;
    QStringList answers;  // what the subject types for each trial presented
    QStringList results;
    int tallyTrials, tallyCorrect;
};

// Makes gtest name a failing case by its `what` text.
void PrintTo(const ScoringCase& c, std::ostream* os) { *os << c.what; }

class Scoring : public ScoredTest, public ::testing::WithParamInterface<ScoringCase> {};

// After the last answer, 20 s let it close and the step finish.
TEST_P(Scoring, AnswersStopRuleAndResults) {
    const ScoringCase& c = GetParam();
    start(makeTest(c.sequences, c.reversed));
    for (const QString& a : c.answers) answer(a);
    advance(20000);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(resultsOf(QStringLiteral("VDStest1")), c.results);
    EXPECT_EQ(host().tally().TallyTrials, c.tallyTrials);
    EXPECT_EQ(host().tally().TallyCorrect, c.tallyCorrect);
}

// The stop rule counts failures since the last rise in length. For example, 1234 fails, 12345
// fails (the length rose, so the count starts again at one), and 4321 fails, which makes two and
// stops the test. In the same way, a correct answer between two failures at length 3 does not
// clear the count. A sequence holding 0 can never be typed on this keypad. An empty list still
// writes all three results, each as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scoring,
    ::testing::Values(
        ScoringCase{"more digits than shown is wrong", {"179"}, false, {"1797"}, {"TrialsAttempted=1", "NumberCorrect=0", "LongestCorrect=0"}, 1, 0},
        ScoringCase{"reversed: 194 is answered 4 9 1", {"194"}, true, {"491"}, {"TrialsAttempted=1", "NumberCorrect=1", "LongestCorrect=3"}, 1, 1},
        ScoringCase{"reversed: the forward order is wrong", {"194"}, true, {"194"}, {"TrialsAttempted=1", "NumberCorrect=0", "LongestCorrect=0"}, 1, 0},
        ScoringCase{"no answers: two failures at length 3 stop the test",
                    {"582", "694", "6439", "7286"}, false, {"", ""}, {"TrialsAttempted=2", "NumberCorrect=0", "LongestCorrect=0"}, 2, 0},
        ScoringCase{"a longer failure resets the count; a shorter one then stops",
                    {"1234", "12345", "4321", "54321"}, false, {"9", "9", "9"}, {"TrialsAttempted=3", "NumberCorrect=0", "LongestCorrect=0"}, 3, 0},
        ScoringCase{"a correct answer in between does not reset the count",
                    {"582", "694", "418", "6439"}, false, {"1", "694", "2"},
                    {"TrialsAttempted=3", "NumberCorrect=1", "LongestCorrect=3"}, 3, 1},
        ScoringCase{"the list ends", {"58", "694"}, false, {"58", "694"}, {"TrialsAttempted=2", "NumberCorrect=2", "LongestCorrect=3"}, 2, 2},
        ScoringCase{"a digit the keypad lacks can never be typed", {"105"}, false, {"15"}, {"TrialsAttempted=1", "NumberCorrect=0", "LongestCorrect=0"}, 1, 0},
        ScoringCase{"an empty list", {}, false, {}, {"TrialsAttempted=0", "NumberCorrect=0", "LongestCorrect=0"}, 0, 0}));

// At 3500 the keypad of the first trial is up. Stop leaves no finish, no results and no keypad,
// even 60 s later.
TEST_F(ScoredTest, StopWritesNothingAndLeavesNoWaitsBehind) {
    TQVDS* t = makeTest({QStringLiteral("179"), QStringLiteral("582")});
    start(t);
    advance(3500);
    t->Stop();
    advance(60000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(keypadUp());
}

}  // namespace
