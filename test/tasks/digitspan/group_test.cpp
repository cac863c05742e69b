// The forward digit span group of the station's own battery, end to end in virtual time: a
// subject who fails the practice twice, passes it the third time, then answers the scored
// test until two failures at one length.

#include "digitspan.h"

namespace {

class DigitSpanGroup : public DigitSpanTest {};

TEST_F(DigitSpanGroup, FailTwicePassThenTestUntilTwoFailuresAtOneLength) {
    loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    startSessionAt(QStringLiteral("VDStitle"));

    answer(QStringLiteral("197"), QStringLiteral("VDSprac"));  // wrong
    pressContinue();
    answer(QString(), QStringLiteral("VDSprac"));  // no answer: wrong
    pressContinue();
    answer(QStringLiteral("179"), QStringLiteral("VDSprac"));  // passed
    // Right at lengths 3 and 4, then wrong twice at length 5.
    for (const char* a : {"582", "694", "6439", "7286", "42", "7583"}) answer(QString::fromLatin1(a), QStringLiteral("VDStest1"));
    ASSERT_TRUE(waitUntil([this] { return inStep(QStringLiteral("RVDStitle")); }));

    EXPECT_EQ(resultsOf(QStringLiteral("VDSprac")),
              QStringList({"TrialsAttempted=1", "NumberCorrect=0", "LongestCorrect=0", "TrialsAttempted=1", "NumberCorrect=0",
                           "LongestCorrect=0", "TrialsAttempted=1", "NumberCorrect=1", "LongestCorrect=3"}));
    EXPECT_EQ(resultsOf(QStringLiteral("VDStest1")), QStringList({"TrialsAttempted=6", "NumberCorrect=4", "LongestCorrect=4"}));
    EXPECT_EQ(framesEntered(), QStringList({"FC_VDS", "VDSdemo", "VDSprac", "VDSdemo", "FC_VDS", "VDSprac", "VDSdemo", "FC_VDS",
                                            "VDSprac", "VDSversion", "VDStest1", "RVDStitle"}));
}

}  // namespace
