// The switching of attention group of the station's own battery, end to end in virtual time:
// title, then both parts with demonstration, practice and the first form of the test, from a
// subject who touches the next circle every 400 ms.

#include "support/hostfixture.h"

namespace {

class SATGroup : public HostTest {
protected:
    void linkUntil(const QString& step) {
        for (int i = 0; i < 20000 && currentStep() != step; ++i) {
            clock().advance(400 - clock().nowMs() % 400);
            const TTrail& trail = screen().trail;
            if (trail.isVisible() && trail.isEnabled() && trail.OnCompleted && trail.linkedCount() < trail.circleCount())
                touch(QPoint(trail.CircleX(trail.linkedCount()), trail.CircleY(trail.linkedCount())));
        }
    }
};

TEST_F(SATGroup, BothPartsFromTheTitle) {
    ControlForm& battery = loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormBase"));
    openSession(QStringLiteral("S7"));
    start(qobject_cast<TQFrameBase*>(battery.component(QStringLiteral("SATtitle"))));
    linkUntil(QStringLiteral("TestFinished"));
    EXPECT_EQ(framesEntered(), QStringList({"FC_SAT1", "SAT1demo", "SAT1prac", "SAT1version", "SAT1test1", "FC_SAT2", "SAT2demo",
                                            "SAT2prac", "SAT2version", "SAT2test1", "TestFinished"}));
    for (const char* step : {"SAT1prac", "SAT2prac", "SAT1test1", "SAT2test1"}) {
        const QStringList r = resultsOf(QString::fromLatin1(step));
        ASSERT_EQ(r.size(), 43) << step;
        const int circles = QString::fromLatin1(step).endsWith(QLatin1String("prac")) ? 8 : 25;
        // The first link is not timed and the last is not part of the results.
        EXPECT_EQ(r[1], "Errors=0") << step;
        EXPECT_EQ(r.mid(2, 5), QStringList({QStringLiteral("Attempt1CorCount=%1").arg(circles - 2), "Attempt1CorAvgRsp=400",
                                            "Attempt1CorStdRsp=0", "Attempt1CorMinRsp=400", "Attempt1CorMaxRsp=400"}))
            << step;
        EXPECT_EQ(r.last(), "Timeout=no") << step;
    }
}

}  // namespace
