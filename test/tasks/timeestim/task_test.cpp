// The time estimation task: when the spot lights and goes out, the row of buttons, how an
// answer is judged, the results, and the ends of the list.

#include "timeestimfixture.h"

#include "tasks/timeestim/timeestim.h"

namespace {

class TimeEstimTask : public TimeEstimTest {
protected:
    TQTimeEstim* makeTask(const QStringList& sequence) {
        form();
        host().StartSession();
        auto* t = add<TQTimeEstim>(QStringLiteral("TEtest1"));
        t->setProperty("Sequence", sequence);
        t->setProperty("OffColor", QVariant::fromValue(colors::Gray));
        t->setProperty("OnColor", QVariant::fromValue(colors::Lime));
        host().GoToFrame(t, Handler(t, [this](QObject*) { ++finished; }));
        return t;
    }
    int finished = 0;
};

TEST_F(TimeEstimTask, TheSpotLightsAfterTheIntervalForItsLineThenTheButtonsAnswer) {
    TQTimeEstim* t = makeTask({QStringLiteral("2500"), QStringLiteral("not a number")});
    t->setProperty("Interval", 1500);
    start(t);
    EXPECT_EQ(spotAndKeypad(), QStringList({"spot clGray"}));
    EXPECT_TRUE(screen().buttons[11].visible);  // the row is up from the start, inert
    EXPECT_EQ(watch(4000, [this] { return spotAndKeypad(); }),
              QStringList({"1500 +spot clLime", "1500 -spot clGray", "4000 +spot clGray", "4000 +keypad", "4000 -spot clLime"}));
    advance(1000);  // no time limit on the answer
    answer(3);
    // The next trial: the buttons stay up but inert while the spot runs; a line that is no
    // number is lit for 1000 ms.
    EXPECT_EQ(watch(3000, [this] { return spotAndKeypad(); }),
              QStringList({"1450 +spot clLime", "1450 -spot clGray", "2450 +spot clGray", "2450 +keypad", "2450 -spot clLime"}));
    answer(2);
    EXPECT_EQ(resultsOf(QStringLiteral("TEtest1")), QStringList({"Trial1=3", "Trial2=2"}));
    EXPECT_EQ(host().tally().TallyTrials, 2);
    EXPECT_EQ(host().tally().TallyCorrect, 1);
    EXPECT_EQ(finished, 1);
    // After the last answer the buttons no longer take answers.
    EXPECT_TRUE(screen().buttons[0].visible);
    EXPECT_FALSE(screen().buttons[0].enabled);
    answer(1);
    EXPECT_EQ(resultsOf(QStringLiteral("TEtest1")).size(), 2);
}

TEST_F(TimeEstimTask, TwelveButtonsShareTheRowEvenly) {
    start(makeTask({QStringLiteral("1000")}));
    // KeypadPos 5 .. 95: 90 wide, 7 per button, the 6 left over shared: buttons from 8 to 91.
    const QStringList placed = log().filter(QStringLiteral("SetButton"));
    ASSERT_EQ(placed.size(), 12);
    EXPECT_EQ(placed.first(), QStringLiteral("SetButton: \"1\" at 81, 460 of size 62 by 77."));
    EXPECT_EQ(placed.last(), QStringLiteral("SetButton: \"12\" at 870, 460 of size 61 by 77."));
}

TEST_F(TimeEstimTask, AnAnswerIsRightForTheLitTimeInWholeSecondsHalvesUp) {
    struct Trial {
        const char* line;
        int answer;
        bool right;
    };
    const Trial trials[] = {{"2500", 3, true}, {"2499", 2, true}, {"2499", 3, false}, {"12600", 12, false},  // 13: no button
                            {"500", 1, true},  {"x", 1, true},    {"1499", 1, true}};
    QStringList sequence, expected;
    int right = 0, n = 0;
    for (const Trial& t : trials) {
        sequence << QString::fromLatin1(t.line);
        expected << QStringLiteral("Trial%1=%2").arg(++n).arg(t.answer);
        right += t.right;
    }
    start(makeTask(sequence));
    for (const Trial& t : trials) {
        const int scored = host().tally().TallyTrials;
        ASSERT_TRUE(waitUntil([this] { return spotAndKeypad().contains(QStringLiteral("keypad")); }));
        answer(t.answer);
        ASSERT_EQ(host().tally().TallyTrials, scored + 1);
    }
    EXPECT_EQ(resultsOf(QStringLiteral("TEtest1")), expected);
    EXPECT_EQ(host().tally().TallyCorrect, right);
    EXPECT_EQ(finished, 1);
}

TEST_F(TimeEstimTask, AnEmptySequenceFinishesAtOnce) {
    start(makeTask({}));
    EXPECT_EQ(finished, 1);
    advance(60000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

TEST_F(TimeEstimTask, StopLeavesNothingRunning) {
    TQTimeEstim* t = makeTask({QStringLiteral("3000")});
    start(t);
    advance(2500);
    t->Stop();
    advance(60000);
    EXPECT_FALSE(screen().redSpot.isVisible());
    EXPECT_FALSE(screen().buttons[0].visible);
    EXPECT_EQ(finished, 0);
}

}  // namespace
