// The word recognition test: the row of buttons, the caption, per-item results with their
// response times in whole milliseconds, the time limit, the time-out count and the abort.

#include "choicefixture.h"

#include "support/probestep.h"

#include "tasks/choice/choice.h"

namespace {

// Fixture for the scored word test, built with the battery's own row of answer buttons.
class ScoredChoice : public ChoiceTest {
protected:
    // The -1 defaults are passed on as they stand: with them, the test below accepts an answer 61
    // s after its item appears, and the time-out cases show that -1 for MaxAllowedTimeouts
    // tolerates every time-out.
    TQChoice* makeTest(const QStringList& items, int timeout = -1, int maxTimeouts = -1) {
        TQChoice* t = make<TQChoice>(QStringLiteral("SpotTheWordTest1"),
                                     {{"QuestionData", items}, {"Timeout", timeout}, {"MaxAllowedTimeouts", maxTimeouts}});
        t->buttonsArea()->setTop(45);  // the battery's row: Left 5, Top 45, Width 90, Height 10
        t->buttonsArea()->setHeight(10);
        return t;
    }
};

// The pixel figures fit a 1024 by 768 screen: 5 % across is 51, 45 % down is 345 and 10 % of the
// height rounds to 77. Two options make five units over the 90 % row (2 + 1 + 2), so each button
// is 36 % wide, which is 368 pixels.
TEST_F(ScoredChoice, ButtonsShareTheRowTwoUnitsEachWithOneBetween) {
    TQChoice* t = makeTest({QStringLiteral(";bread;glot"), QStringLiteral("100%;lamp;drove;flim")});
    // The "%s" in the caption takes the current item's stem, which is the text before its first
    // ";".
    t->setProperty("Caption", QStringLiteral("50% of words: %s"));
    t->setProperty("ButtonFontSize", 14);
    start(t);
    // Two options over 5..95 %: 5 to 41 % and 59 to 95 %.
    EXPECT_EQ(takeLog().filter(QStringLiteral("SetButton")),
              QStringList({"SetButton: \"bread\" at 51, 345 of size 368 by 77.", "SetButton: \"glot\" at 604, 345 of size 368 by 77."}));
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("50% of words: "));  // an empty stem
    EXPECT_EQ(screen().buttons[0].fontSize, 14);
    // Tapping the first item brings up the second, whose three buttons and caption are checked
    // next.
    tapOption(1);
    // Three options: 5 to 27, 38 to 61 and 72 to 95 %; the stem "100%" is shown as it stands.
    EXPECT_EQ(takeLog().filter(QStringLiteral("SetButton")),
              QStringList({"SetButton: \"lamp\" at 51, 345 of size 225 by 77.", "SetButton: \"drove\" at 389, 345 of size 235 by 77.",
                           "SetButton: \"flim\" at 737, 345 of size 235 by 77."}));
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("50% of words: 100%"));
}

// A tap holds the finger down for 50 ms, so each advance subtracts 50. That way the next tap lands
// exactly the stated time after its item appeared at the previous touch-down.
TEST_F(ScoredChoice, EachItemRecordsTheOptionAndWholeMillisecondsNumberedInOrder) {
    start(makeTest({QStringLiteral(";bread;glot"), QStringLiteral(";plin;chair"), QStringLiteral(";house;trel")}));
    // 1.999 s and 2.000 s: an hours-minutes-seconds formula would record 1099 and 200.
    advance(1999);
    tapOption(2);
    // Item 2 appears at 1999. The tap ends at 2049, and advancing 1950 puts the next touch at
    // 3999, which is 2000 ms after item 2 appeared.
    advance(2000 - 50);
    tapOption(1);
    advance(61000 - 50);
    tapOption(1);
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")),
              QStringList({"Response 1=2", "ResponseTime 1=1999", "Response 2=1", "ResponseTime 2=2000", "Response 3=1",
                           "ResponseTime 3=61000"}));
    // The step hands over at the last touch-down: 1999 + 2000 + 61000 = 64999.
    EXPECT_EQ(finishedAt, 1999 + 2000 + 61000);
    EXPECT_EQ(host().tally().TallyTrials, 0);  // the test does not report to the practice tally
}

TEST_F(ScoredChoice, OnlyTheFirstTapOfAnItemCountsAndNoneAfterTheEnd) {
    TQChoice* t = makeTest({QStringLiteral(";bread;glot")});
    start(t);
    advance(700);
    // The centre is taken once, because the same point is pressed again after the single item has
    // been answered.
    const QPoint second = screen().buttons[1].bounds.center();
    host().pointerDown(second);
    host().pointerUp(second);
    host().pointerDown(second);  // the button is still drawn, but the step has finished
    host().pointerUp(second);
    t->ButtonPressed(nullptr);   // and a handler that arrives late
    // Gives any late effect of the extra presses time to show before the results are checked.
    advance(1000);
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")), QStringList({"Response 1=2", "ResponseTime 1=700"}));
}

// endsAt is checked against the moment NextTest was reached when the case aborts, and against the
// step's own hand-over otherwise.
struct TimeoutCase {
    const char* what;
    int maxTimeouts;
    bool withAbort;
    QList<int> taps;  // per item: the option tapped 1 s after it appears, or 0 to let it time out
    QStringList results;
    qint64 endsAt;
    bool aborted;
};
// Lets gtest name each parameter in its failure output by its description.
void PrintTo(const TimeoutCase& c, std::ostream* os) { *os << c.what; }

class TimeoutRule : public ScoredChoice, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(TimeoutRule, TimeOutsAreCountedOverTheRun) {
    const TimeoutCase& c = GetParam();
    TQChoice* t = makeTest({QStringLiteral(";a;b"), QStringLiteral(";c;d"), QStringLiteral(";e;f"), QStringLiteral(";g;h"),
                            QStringLiteral(";i;j")},
                           15000, c.maxTimeouts);
    // Stays -1 unless the abort transit is found to have led to NextTest.
    qint64 abortedAt = -1;
    if (c.withAbort) {
        auto* abort = add<TQTransit>(QStringLiteral("TrAbort"));
        abort->setNextFrame(add<ProbeStep>(QStringLiteral("NextTest")));
        t->setOnAbort(abort);
    }
    start(t);
    qint64 shown = 0;  // when the item on screen appeared
    // Trace of the battery case: items appear at 0, 15000, 16000, 31000 and 32000, and the third
    // time-out at 47000 aborts.
    for (int tap : c.taps) {
        shown += tap == 0 ? 15000 : 1000;
        // The previous tap already moved the clock 50 ms past its item, so only the remainder is
        // advanced.
        advance(shown - clock().nowMs());
        if (tap) tapOption(tap);
        // Checked after every item, so abortedAt records the appearance time of the item whose
        // time-out led away.
        if (abortedAt < 0 && host().currentFrame() && host().currentFrame()->Name() == QStringLiteral("NextTest")) abortedAt = shown;
    }
    // Lets any timer that is still pending run out before the results are compared.
    advance(100000);
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")), c.results);
    EXPECT_EQ(c.aborted ? abortedAt : finishedAt, c.endsAt);
    EXPECT_EQ(finishedAt >= 0, !c.aborted);  // an abort leaves through its transit, not the step's own
}

// The third case never aborts: five time-outs of 15 s each end the step at 75000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeoutRule,
    ::testing::Values(
        TimeoutCase{"MaxAllowedTimeouts 0 without OnAbort finishes at the first time-out",
                    0, false, {0}, {"Response 1=N/A", "ResponseTime 1=15000"}, 15000, false},
        TimeoutCase{"the battery's 2 allowed: the third time-out aborts, answers between do not reset the count",
                    2, true, {0, 2, 0, 1, 0},
                    {"Response 1=N/A", "ResponseTime 1=15000", "Response 2=2", "ResponseTime 2=1000", "Response 3=N/A",
                     "ResponseTime 3=15000", "Response 4=1", "ResponseTime 4=1000", "Response 5=N/A", "ResponseTime 5=15000"},
                    47000, true},
        TimeoutCase{"a negative limit tolerates every time-out", -1, true, {0, 0, 0, 0, 0},
                    {"Response 1=N/A", "ResponseTime 1=15000", "Response 2=N/A", "ResponseTime 2=15000", "Response 3=N/A",
                     "ResponseTime 3=15000", "Response 4=N/A", "ResponseTime 4=15000", "Response 5=N/A", "ResponseTime 5=15000"},
                    75000, false}));

TEST_F(ScoredChoice, ATimeOutBeepsThenShowsItsMessageWhileTheButtonsTakeNothing) {
    writeSilentWav(dataPath(QStringLiteral("beep.wav")), 100);
    TQChoice* t = makeTest({QStringLiteral(";a;b"), QStringLiteral(";c;d")}, 5000);
    auto* message = add<TQFlash>(QStringLiteral("TooSlow"));
    message->setProperty("Caption", QStringLiteral("Please answer a little faster."));
    message->setProperty("Timeout", 2000);
    t->setOnTimeout(message);
    start(t);
    // At 5 s the item's limit runs out: a beep plays and the TooSlow message is shown for 2 s.
    advance(5000);
    EXPECT_TRUE(log().contains(QStringLiteral("PlayFile: \"beep.wav\".")));
    EXPECT_TRUE(screen().flash.visible);
    advance(500);
    tapOption(1);  // during the message: ignored
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")), QStringList({"Response 1=N/A", "ResponseTime 1=5000"}));
    // The clock stands at 5550 after the ignored tap, and 1450 more reach 7000, when the message
    // ends.
    advance(1450);  // the message ends at 7 s and the second item appears
    EXPECT_EQ(option(1), QStringLiteral("c"));
    advance(300);
    // A tap 300 ms after item 2 appears ends the step at 7300.
    tapOption(2);
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")).mid(2), QStringList({"Response 2=2", "ResponseTime 2=300"}));
    EXPECT_EQ(finishedAt, 7300);
}

// With no items, the step hands over at time 0 and its 5 s limit never fires afterwards.
TEST_F(ScoredChoice, AnEmptyListFinishesAtOnceAndWritesNothing) {
    start(makeTest({}, 5000));
    EXPECT_EQ(finishedAt, 0);
    advance(10000);
    EXPECT_TRUE(results().isEmpty());
}

// With a 5 s limit and no time-outs allowed, an unstopped step would beep and finish at 5 s. After
// Stop there is neither a beep nor a hand-over.
TEST_F(ScoredChoice, StopLeavesNoTimerAndTakesNoMoreTaps) {
    TQChoice* t = makeTest({QStringLiteral(";a;b"), QStringLiteral(";c;d")}, 5000, 0);
    start(t);
    advance(1000);
    t->Stop();
    t->ButtonPressed(nullptr);
    advance(20000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finishedAt, -1);
    EXPECT_FALSE(log().contains(QStringLiteral("PlayFile: \"beep.wav\".")));
}

}  // namespace

namespace {

TEST_F(ScoredChoice, StoredItemsWithoutOptionsAndAnswersThatAreNoNumbersStopTheLoadAtTheirLine) {
    struct Case {
        const char* component;
        const char* error;
    };
    for (const Case& c : {Case{"  - name: SpotTheWordTest1\n    class: TQChoice\n    QuestionData:\n      - \";bread;glot\"\n      - bread glot\n",
                               "battery.yaml:7: TQChoice.QuestionData: the item \"bread glot\" has no options: each option follows a \";\""},
                          Case{"  - name: STWdemo\n    class: TQChoiceDemo\n    DemoQuestion: bread\n",
                               "battery.yaml:5: TQChoiceDemo.DemoQuestion: the item \"bread\" has no options: each option follows a \";\""},
                          Case{"  - name: SpotTheWordPrac\n    class: TQChoiceExample\n    AnswerData: [\"1\", \"first\"]\n",
                               "battery.yaml:5: TQChoiceExample.AnswerData: the answer \"first\" is not an option number"}}) {
        const QString error = batteryError(QStringLiteral("edition: TestBattery\ncomponents:\n") + QString::fromLatin1(c.component));
        // Only the text after the last "/" is compared, which drops the folder the battery file
        // was written to.
        EXPECT_EQ(error.section(QLatin1Char('/'), -1), QString::fromLatin1(c.error));
    }
}

}  // namespace
