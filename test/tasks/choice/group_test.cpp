// Spot the Real Word in the station's own battery, in virtual time: the demonstration, a
// practice that a time-out cuts short (repeat path), a full practice (pass path), then the
// scored version chosen for the session, on to the number memory test.

#include "choicefixture.h"

namespace {

class SpotTheWordGroup : public ChoiceTest {
protected:
    // Waits for the answer buttons of `step`, then taps option k after 800 ms.
    void answerIn(const QString& step, int k) {
        ASSERT_TRUE(waitUntil([&] { return inStep(step) && answerable(1) && answerable(2); })) << step.toStdString();
        advance(800);
        const int answered = int(results().size());
        tapOption(k);
        ASSERT_TRUE(waitUntil([&] { return int(results().size()) > answered; }));
    }
};

TEST_F(SpotTheWordGroup, ATimedOutPracticeIsRepeatedThenTheTestRuns) {
    loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    startSessionAt(QStringLiteral("SpotTheWordTitle"));
    // The demonstration's hand presses "bread" with no help.
    ASSERT_TRUE(waitUntil([this] { return inStep(QStringLiteral("SpotTheWordPrac")) && answerable(1); }));
    EXPECT_TRUE(log().contains(QStringLiteral("ClickHand")));
    // First practice: one answer, then the 10 s limit with no time-out allowed ends it early.
    answerIn(QStringLiteral("SpotTheWordPrac"), 1);
    pressContinue();
    // Second practice: all six answered, two of them wrong; six answers pass.
    for (int k : {1, 2, 2, 2, 1, 1}) answerIn(QStringLiteral("SpotTheWordPrac"), k);
    // The scored test: its first form (session 1), every item answered with the left word.
    for (int i = 0; i < 20; ++i) answerIn(QStringLiteral("SpotTheWordTest1"), 1);
    ASSERT_TRUE(waitUntil([this] { return inStep(QStringLiteral("VDStitle")); }));

    const QStringList practice = resultsOf(QStringLiteral("SpotTheWordPrac"));
    EXPECT_EQ(practice.mid(0, 6), QStringList({"Response 1=1", "ResponseTime 1=800", "Response 2=N/A", "ResponseTime 2=10000",
                                               "Correct=1", "Response 1=1"}));
    EXPECT_EQ(practice.last(), QStringLiteral("Correct=4"));
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")).size(), 40);
    // An item appears at the tap on the one before; that touch lasts 50 ms, then 800 ms pass.
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordTest1")).mid(38), QStringList({"Response 20=1", "ResponseTime 20=850"}));
    EXPECT_EQ(framesEntered(), QStringList({"FC_STW", "STWdemo", "SpotTheWordPrac", "STWdemo", "FC_STW", "SpotTheWordPrac",
                                            "STWVersion", "SpotTheWordTest1", "VDStitle"}));
}

}  // namespace
