// The choice reaction time group of the station's own battery, end to end in virtual time:
// title, demonstration, practice and the twenty-trial test, from a subject who holds the
// base and touches each lit target 300 ms after it lights.

#include "choicerttest.h"

namespace {

class ChoiceRTGroup : public ChoiceRTTest {
protected:
    void SetUp() override {}  // the group opens a supervised session of its own
    // The lit target (1..4), or 0.
    int litTarget() {
        const TTappingSpot* spots[] = {&screen().redSpot, &screen().greenSpot, &screen().yellowSpot, &screen().blueSpot};
        for (int k = 1; k <= 4; ++k)
            if (spots[k - 1]->isVisible() && spots[k - 1]->OnMouseDown) return k;
        return 0;
    }
    void respondUntil(const QString& step) {
        for (int i = 0; i < 20000 && currentStep() != step; ++i) {
            clock().advance(50);
            if (screen().purpleSpot.isVisible() && screen().purpleSpot.OnMouseDown) holdBase(clock().nowMs() - t0);
            if (const int k = litTarget()) {
                clock().advance(250);
                lift(clock().nowMs() - t0);
                clock().advance(50);
                touchTarget(k, clock().nowMs() - t0);
            }
        }
    }
};

TEST_F(ChoiceRTGroup, TitleDemonstrationPracticeAndTest) {
    ControlForm& battery = loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    openSession(QStringLiteral("S7"));
    start(qobject_cast<TQFrameBase*>(battery.component(QStringLiteral("RTtitle"))));
    respondUntil(QStringLiteral("VDStitle"));
    EXPECT_EQ(framesEntered(), QStringList({"FC_RT", "RTdemo", "RTprac", "RTtest", "VDStitle"}));
    EXPECT_EQ(resultsOf(QStringLiteral("RTprac")), QStringList({"0=300", "1=300"}));
    QStringList test;
    for (int i = 0; i < 20; ++i) test << QStringLiteral("%1=300").arg(i);
    EXPECT_EQ(resultsOf(QStringLiteral("RTtest")), test);
    // The stored fore-periods end in a tab: every one is 2000 ms.
    EXPECT_EQ(screen().purpleSpot.color(), colors::White);
}

}  // namespace
