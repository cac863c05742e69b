// The timed word interference test: the word and the buttons, which button is right, the
// attempt statistics to the millisecond, the end of the list or of the time, and re-entry.

#include "vitfixture.h"

#include "tasks/vit/vit.h"

namespace {

// Each step is a TQVIT named VIT1test1 in a fresh form, inside an open session so its results are
// kept, with a return handler that counts how often it finished.
class VitScored : public VitTest {
protected:
    // By default the word is the right answer and the time limit is 20000 ms.
    TQVIT* makeTest(const QStringList& sequence, VITAnswer::Answer answer = VITAnswer::Text, int duration = 20000) {
        form();
        host().StartSession();
        auto* t = add<TQVIT>(QStringLiteral("VIT1test1"));
        t->setProperty("Sequence", sequence);
        t->setProperty("CorrectAnswer", QVariant::fromValue(answer));
        t->setProperty("Duration", duration);
        host().GoToFrame(t, Handler(t, [this](QObject*) { ++finished; }));
        return t;
    }
    int finished = 0;
};

TEST_F(VitScored, TheWordInItsInkAndFourButtonsInARow) {
    TQVIT* t = makeTest({QStringLiteral("blue-yellow")});
    // The button row runs from 10 to 90 percent across and from 70 to 80 down.
    t->buttonsPos()->setRect({10, 70, 90, 80});
    start(t);
    EXPECT_EQ(wordShown(), QStringLiteral("yellow in clBlue"));
    EXPECT_EQ(screen().digits[0].bounds, QRect(102, 230, 819, 154));  // 10, 30 .. 90, 50 whatever WordPos says
    // Button i spans ((15 - 4i) * 10 + 4i * 90) / 15 .. ((12 - 4i) * 10 + (4i + 3) * 90) / 15.
    EXPECT_EQ(log().filter(QStringLiteral("SetButton")),
              QStringList({"SetButton: \"red\" at 102, 537 of size 164 by 77.", "SetButton: \"yellow\" at 317, 537 of size 164 by 77.",
                           "SetButton: \"green\" at 532, 537 of size 164 by 77.", "SetButton: \"blue\" at 757, 537 of size 164 by 77."}));
    // Buttons go red, yellow, green, blue. In the formula each takes 3 of 15 units with a 1-unit
    // gap between neighbours: 4 × 3 + 3 = 15. All four take answers as soon as the step starts.
    EXPECT_TRUE(buttonsTakeAnswers());
}

TEST_F(VitScored, ItemLinesNameInkThenWord) {
    struct Case {
        const char* line;
        int ink, word;
    };
    // Ink is a line's first name and the word its second, numbered in button order: red 0, yellow
    // 1, green 2, blue 3. An unknown or empty name gives 0, a lone name is the word with ink 0,
    // and a third name is ignored.
    for (const Case& c : {Case{"blue-yellow", 3, 1}, Case{"purple-pink", 0, 0}, Case{"green", 0, 2}, Case{"-blue", 0, 3},
                          Case{"yellow-blue-green", 1, 3}, Case{"red-", 0, 0}}) {
        const TQVITbase::Item item = TQVITbase::parseItem(QString::fromLatin1(c.line));
        EXPECT_EQ(item.ink, c.ink) << c.line;
        EXPECT_EQ(item.word, c.word) << c.line;
    }
    // So an item of two unknown names shows the word red in red ink.
    start(makeTest({QStringLiteral("purple-pink")}));
    EXPECT_EQ(wordShown(), QStringLiteral("red in clRed"));
}

TEST_F(VitScored, TheRightButtonIsTheWordOrTheInk) {
    struct Case {
        VITAnswer::Answer answer;
        const char* tapped;
        bool right;
    };
    // With Text the right button is the word, yellow; with Color it is the ink, blue.
    for (const Case& c : {Case{VITAnswer::Text, "yellow", true}, Case{VITAnswer::Text, "blue", false},
                          Case{VITAnswer::Color, "blue", true}, Case{VITAnswer::Color, "yellow", false}}) {
        // The tally is reset so each case's counts are its own.
        host().tally() = AnswerTally();
        TQVIT* t = makeTest({QStringLiteral("blue-yellow")}, c.answer);
        start(t);
        // VitTest::tapAt takes a clock time, not a time since the start, hence nowMs() + 100.
        tapAt(clock().nowMs() + 100, QString::fromLatin1(c.tapped));
        EXPECT_EQ(host().tally().TallyCorrect, c.right ? 1 : 0) << c.tapped;
        EXPECT_EQ(host().tally().TallyTrials, c.right ? 1 : 0) << "wrong taps are not tallied";
        t->Stop();
        // Stopped, then deleted, before the next case builds its own step.
        delete t;
    }
}

TEST_F(VitScored, AttemptStatisticsToTheMillisecond) {
    start(makeTest({QStringLiteral("blue-yellow"), QStringLiteral("red-green")}));
    // Five wrong taps on the first item, then the right one; the second item right at once.
    tapAt(1000, QStringLiteral("red"));
    tapAt(1600, QStringLiteral("blue"));
    tapAt(2300, QStringLiteral("green"));
    tapAt(2700, QStringLiteral("blue"));
    tapAt(3300, QStringLiteral("red"));
    EXPECT_EQ(wordShown(), QStringLiteral("yellow in clBlue"));  // the item stays until it is right
    tapAt(3500, QStringLiteral("yellow"));
    EXPECT_EQ(wordShown(), QStringLiteral("green in clRed"));
    tapAt(4250, QStringLiteral("green"));
    // The step returns on the last right answer, with TimeElapsed 4250, the time of that press;
    // each of the five wrong taps plays Wrong.wav.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(wrongSounds(), 5);
    EXPECT_EQ(host().tally().TallyTrials, 2);
    EXPECT_EQ(host().tally().TallyCorrect, 2);
    EXPECT_EQ(resultsOf(QStringLiteral("VIT1test1")),
              QStringList({"NumberCorrect=2", "TimeElapsed=4250",
                           "Attempt1CorCount=1", "Attempt1CorAvgRsp=750", "Attempt1CorStdRsp=N/A", "Attempt1CorMinRsp=750", "Attempt1CorMaxRsp=750",
                           "Attempt1ErrCount=1", "Attempt1ErrAvgRsp=1000", "Attempt1ErrStdRsp=N/A", "Attempt1ErrMinRsp=1000", "Attempt1ErrMaxRsp=1000",
                           "Attempt2CorCount=0", "Attempt2CorAvgRsp=N/A", "Attempt2CorStdRsp=N/A", "Attempt2CorMinRsp=N/A", "Attempt2CorMaxRsp=N/A",
                           "Attempt2ErrCount=1", "Attempt2ErrAvgRsp=600", "Attempt2ErrStdRsp=N/A", "Attempt2ErrMinRsp=600", "Attempt2ErrMaxRsp=600",
                           "Attempt3CorCount=0", "Attempt3CorAvgRsp=N/A", "Attempt3CorStdRsp=N/A", "Attempt3CorMinRsp=N/A", "Attempt3CorMaxRsp=N/A",
                           "Attempt3ErrCount=1", "Attempt3ErrAvgRsp=700", "Attempt3ErrStdRsp=N/A", "Attempt3ErrMinRsp=700", "Attempt3ErrMaxRsp=700",
                           // the fourth record takes the fourth wrong tap and every later one
                           "Attempt4CorCount=1", "Attempt4CorAvgRsp=200", "Attempt4CorStdRsp=N/A", "Attempt4CorMinRsp=200", "Attempt4CorMaxRsp=200",
                           "Attempt4ErrCount=2", "Attempt4ErrAvgRsp=500", "Attempt4ErrStdRsp=141", "Attempt4ErrMinRsp=400", "Attempt4ErrMaxRsp=600",
                           "Timeout=no"}));
}

TEST_F(VitScored, WhenTheTimeRunsOutTheButtonsGoInert) {
    // Color answers with a 5000 ms limit: blue is right on blue-yellow, and the ink of red-green
    // is red.
    start(makeTest({QStringLiteral("blue-yellow"), QStringLiteral("red-green"), QStringLiteral("green-blue")}, VITAnswer::Color, 5000));
    tapAt(1000, QStringLiteral("blue"));
    tapAt(2000, QStringLiteral("blue"));  // wrong: the ink is red
    // One ms short of the limit the step is still running; the next ms ends it.
    clock().runUntil(4999);
    EXPECT_EQ(finished, 0);
    advance(1);
    EXPECT_EQ(finished, 1);
    const QStringList written = resultsOf(QStringLiteral("VIT1test1"));
    // Two totals, then 4 attempts × right and wrong × 5 statistics = 40, then Timeout.
    ASSERT_EQ(written.size(), 2 + 40 + 1);
    EXPECT_EQ(written.mid(0, 2), QStringList({"NumberCorrect=1", "TimeElapsed=5000"}));
    EXPECT_EQ(written.last(), QStringLiteral("Timeout=yes"));
    EXPECT_TRUE(screen().buttons[0].visible);
    EXPECT_FALSE(screen().buttons[0].enabled);
    // A tap after the end writes and tallies nothing. The wrong tap at 2000 was never tallied
    // either, so TallyTrials stays 1.
    tapAt(6000, QStringLiteral("red"));
    EXPECT_EQ(results().size(), written.size());
    EXPECT_EQ(host().tally().TallyTrials, 1);
}

TEST_F(VitScored, AnEmptyListOrAnotherRunNeverWritesTheLastRunsFigures) {
    TQVIT* t = makeTest({QStringLiteral("blue-yellow")});
    start(t);
    // The first run has one wrong tap and then the right one, and writes 43 lines.
    tapAt(700, QStringLiteral("red"));
    tapAt(1000, QStringLiteral("yellow"));
    ASSERT_EQ(finished, 1);
    t->setProperty("Sequence", QStringList());
    // Calling GoToFrame again gives the second entry its own return handler.
    host().GoToFrame(t, Handler(t, [this](QObject*) { ++finished; }));
    start(t);
    // With an empty list the step finishes inside start.
    EXPECT_EQ(finished, 2);
    // Skipping the first run's 43 lines leaves the second run's block, where every count and
    // TimeElapsed are 0.
    const QStringList second = resultsOf(QStringLiteral("VIT1test1")).mid(43);
    ASSERT_EQ(second.size(), 43);
    EXPECT_EQ(second.mid(0, 2), QStringList({"NumberCorrect=0", "TimeElapsed=0"}));
    EXPECT_EQ(second.filter(QStringLiteral("Count=")), QStringList({"Attempt1CorCount=0", "Attempt1ErrCount=0", "Attempt2CorCount=0",
                                                                     "Attempt2ErrCount=0", "Attempt3CorCount=0", "Attempt3ErrCount=0",
                                                                     "Attempt4CorCount=0", "Attempt4ErrCount=0"}));
    EXPECT_EQ(second.last(), QStringLiteral("Timeout=no"));
}

TEST_F(VitScored, StopWritesNothingAndEndsTheClock) {
    TQVIT* t = makeTest({QStringLiteral("blue-yellow")});
    start(t);
    advance(1000);
    // Stopped at 1000; even past the 20000 ms limit there are no results and no return.
    t->Stop();
    advance(60000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finished, 0);
}

}  // namespace
