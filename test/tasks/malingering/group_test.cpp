// The effort check in the station's own battery, in virtual time: a wrong practice answer
// repeats the demonstration, a right one starts the scored parts, and a wrong answer in the
// first part brings in the third.

#include "malfixture.h"

namespace {

class EffortCheckGroup : public MalingeringTest {
protected:
    void answerIn(const QString& step, int label) {
        ASSERT_TRUE(waitUntil([&] { return inStep(step) && cardTwoUp(); })) << step.toStdString();
        advance(700);
        tapLabel(label);
    }
};

TEST_F(EffortCheckGroup, PracticeRepeatedThenAllThreePartsWhenOneAnswerIsWrong) {
    loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    startSessionAt(QStringLiteral("MALtitle"));
    answerIn(QStringLiteral("MALprac"), 1);  // 7 was not on "6218"
    pressContinue();
    answerIn(QStringLiteral("MALprac"), 0);  // 2 was
    for (int label : {0, 2, 0, 0, 0}) answerIn(QStringLiteral("MALtest1"), label);  // one wrong: item 2
    for (int i = 0; i < 5; ++i) answerIn(QStringLiteral("MALtest2"), 0);
    for (int i = 0; i < 5; ++i) answerIn(QStringLiteral("MALtest3"), 1);
    ASSERT_TRUE(waitUntil([this] { return inStep(QStringLiteral("TestFinished")); }));

    EXPECT_EQ(resultsOf(QStringLiteral("MALprac")),
              QStringList({"Response 1=7", "Correct 1=no", "NumberCorrect=0", "Response 1=2", "Correct 1=yes", "NumberCorrect=1"}));
    // Item 2 of the first part, "3916-19036": the centre digit 0 was not on the first card.
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest1")).mid(2, 2), QStringList({"Response 2=0", "Correct 2=no"}));
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest1")).last(), QStringLiteral("NumberCorrect=4"));
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest2")).last(), QStringLiteral("NumberCorrect=5"));
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest3")).last(), QStringLiteral("NumberCorrect=5"));
    EXPECT_EQ(framesEntered(), QStringList({"FC_MAL", "MALdemo", "MALprac", "MALdemo", "FC_MAL", "MALprac", "MALcontrol",
                                            "MALtest1", "MALtest2", "MALtest3", "TestFinished"}));
}

}  // namespace
