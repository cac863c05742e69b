// The scored choice reaction time step: the three states of a trial, reaction times from the
// lighting to the touch, false starts, time-outs, and the trial lines.

#include "choicerttest.h"

#include "battery/loader.h"
#include "tasks/choicert/choicert.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Each test gets a scored choice reaction time step on the session that ChoiceRTTest::SetUp
// already opened. Times passed to holdBase, lift and touchTarget count from the moment run()
// starts the step.
class ScoredRT : public ChoiceRTTest {
protected:
    // Each string in `lines` is one trial, written as the target number and then its fore-period.
    // The base, lit and unlit colours are set to White, Lime and Silver, so the tests can tell the
    // three states apart by colour alone.
    TQChoiceRT* makeTest(const QStringList& lines, int timeout = 5000, int failStartMax = 1) {
        auto* t = add<TQChoiceRT>(QStringLiteral("RTtest"));
        t->setProperty("SequenceS", lines);
        t->setProperty("Timeout", timeout);
        t->setProperty("FailStartMax", failStartMax);
        t->setProperty("SpotBaseColor", QVariant::fromValue(colors::White));
        t->setProperty("SpotHighlightColor", QVariant::fromValue(colors::Lime));
        t->setProperty("SpotNormalColor", QVariant::fromValue(colors::Silver));
        return t;
    }
    // A message step captioned with its own name and shown for `ms`; the tests hang it on the
    // false-start and time-out hooks.
    TQFlash* makeFlash(const QString& name, int ms) {
        auto* f = add<TQFlash>(name);
        f->setProperty("Caption", name);
        f->setProperty("Timeout", ms);
        return f;
    }
};

// Each fore-period counts from the base being held, and each reaction time from the lighting to
// the touch. Base held at 500 plus 1500 lights target 2 at 2000, and the touch at 2400 gives 400.
// Base at 3000 plus 1000 lights 4 at 4000, and the touch at 4333 gives 333. Base at 5000 plus 3000
// lights 1 at 8000, and the touch at 8250 gives 250.
TEST_F(ScoredRT, ReactionTimesRunFromTheLightingToTheTouch) {
    run(makeTest({"2 1500", "4 1000", "1 3000"}));
    EXPECT_EQ(screen().purpleSpot.color(), colors::White);
    EXPECT_EQ(screen().purpleSpot.bounds(), QRect(460, 614, 103, 115));  // 45,80 .. 55,95
    EXPECT_EQ(screen().greenSpot.bounds(), QRect(348, 153, 102, 115));   // 34,20 .. 44,35
    EXPECT_FALSE(screen().purpleSpot.border());
    holdBase(500);
    EXPECT_TRUE(screen().purpleSpot.border());  // the ring while the base is held
    at(1999);
    EXPECT_EQ(screen().greenSpot.color(), colors::Silver);
    at(2000);
    EXPECT_EQ(screen().greenSpot.color(), colors::Lime);
    lift(2250);  // lifting after the lighting only takes the ring off
    EXPECT_FALSE(screen().purpleSpot.border());
    touchTarget(3, 2300);  // an unlit target answers nothing
    touchTarget(2, 2400);
    EXPECT_EQ(screen().greenSpot.color(), colors::Silver);
    holdBase(3000);
    lift(4100);  // 4000: the blue one lit
    touchTarget(4, 4333);
    holdBase(5000);
    at(7999);
    EXPECT_EQ(screen().redSpot.color(), colors::Silver);
    lift(8200);
    touchTarget(1, 8250);
    // The finish handler fires once, at the last trial's touch.
    EXPECT_EQ(finishedAt, std::vector<qint64>{8250});
    EXPECT_EQ(resultsOf(QStringLiteral("RTtest")), QStringList({"0=400", "1=333", "2=250"}));
    // The tally sees the whole step as one trial, and here it is a correct one.
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 1);
}

// Base held at 100 with a fore-period of 2000 means the lighting would come at 2100, so the lift
// at 600 is a false start. The repeat lights at 1100 plus 2000 = 3100, and the touch at 3500 gives
// 400. The next trial's base is held at 4000, and the lift at 4200 comes before its 1000 ms
// fore-period ends.
TEST_F(ScoredRT, FalseStartsRepeatTheTrialUntilOneTooMany) {
    TQChoiceRT* t = makeTest({"3 2000", "1 1000"});
    t->setOnFailStart(makeFlash(QStringLiteral("KeepTouching"), 500));
    run(t);
    holdBase(100);
    lift(600);  // before the lighting at 2100: a false start; the message for 500 ms
    EXPECT_EQ(screen().flash.text, QStringLiteral("KeepTouching"));
    holdBase(800);  // the finger back on the base during the message ...
    at(1100);  // ... starts the repeated trial at once when the message ends
    EXPECT_TRUE(screen().purpleSpot.border());
    at(3100);
    EXPECT_EQ(screen().yellowSpot.color(), colors::Lime);
    touchTarget(3, 3500);
    holdBase(4000);
    lift(4200);  // the second false start, one more than FailStartMax 1, ends the step
    EXPECT_EQ(finishedAt, std::vector<qint64>{4200});
    EXPECT_EQ(resultsOf(QStringLiteral("RTtest")), QStringList({"0=400"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
    // A step ended by too many false starts counts as a trial that is not correct.
    EXPECT_EQ(host().tally().TallyCorrect, 0);
}

// Base at 0 lights target 2 at 1000, and the touch at 1200 gives 200. Base at 2000 lights target 3
// at 3000. The 3000 ms time-out runs from that lighting, so it comes at 6000, and the 2000 ms
// message then ends the step at 8000.
TEST_F(ScoredRT, TimeOutAfterTheLightingPutsTheTargetOutBeforeItsMessage) {
    TQChoiceRT* t = makeTest({"2 1000", "3 1000", "4 1000"}, 3000);
    t->setOnTimeout(makeFlash(QStringLiteral("TestAborted"), 2000));
    run(t);
    holdBase(0);
    touchTarget(2, 1200);
    holdBase(2000);
    at(3000);
    EXPECT_EQ(screen().yellowSpot.color(), colors::Lime);
    at(6000);  // no touch within 3000 of the lighting
    EXPECT_EQ(screen().yellowSpot.color(), colors::Silver);
    EXPECT_EQ(screen().flash.text, QStringLiteral("TestAborted"));
    touchTarget(3, 6500);  // during the message: answers nothing
    at(8000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{8000});
    EXPECT_EQ(resultsOf(QStringLiteral("RTtest")), QStringList({"0=200"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
    EXPECT_EQ(host().tally().TallyCorrect, 0);
}

// With the base never held, the same Timeout ends the step 4000 ms after it starts, with no
// results.
TEST_F(ScoredRT, TimeOutWaitingForTheBase) {
    run(makeTest({"1 1000"}, 4000));
    at(3999);
    EXPECT_TRUE(finishedAt.empty());
    at(4000);
    EXPECT_EQ(finishedAt, std::vector<qint64>{4000});
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(host().tally().TallyCorrect, 0);
}

TEST_F(ScoredRT, AFingerAlreadyOnTheBaseStartsTheForePeriod) {
    TQChoiceRT* t = makeTest({"4 1000"});
    // This point lies inside the base's bounds, QRect(460, 614, 103, 115), so the step finds the
    // finger already down when it starts.
    host().pointerDown(QPoint(511, 671));  // the base's place, before it is shown
    run(t);
    EXPECT_TRUE(screen().purpleSpot.border());
    at(1000);
    EXPECT_EQ(screen().blueSpot.color(), colors::Lime);
}

// The base is held, so a fore-period is running when Stop comes; 30 s later nothing has fired.
TEST_F(ScoredRT, StopLeavesNoWaitsAndWritesNothing) {
    TQChoiceRT* t = makeTest({"1 1000"});
    run(t);
    holdBase(100);
    t->Stop();
    at(30000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_TRUE(finishedAt.empty());
    EXPECT_EQ(host().tally().TallyTrials, 0);
}

// Tabs and runs of spaces both separate the two fields, and a leading plus sign is accepted. A
// trailing tab, a trailing word or a missing second field gives 2000. The target is read from the
// first character alone, so "12" gives 1 and 'x' gives 'x' - '0'.
TEST(ChoiceRTLines, TargetAndForePeriod) {
    struct Case {
        const char* line;
        int target, forePeriod;
    };
    for (const Case& c : {Case{"2 1500", 2, 1500}, Case{"3\t4000", 3, 4000}, Case{"1\t2500\t", 1, 2000}, Case{"4  +250", 4, 250},
                          Case{"2 1500 ms", 2, 2000}, Case{"1", 1, 2000}, Case{"x 900", 'x' - '0', 900}, Case{"12 700", 1, 700}}) {
        EXPECT_EQ(TQChoiceRTBase::TargetOf(QString::fromLatin1(c.line)), c.target) << c.line;
        EXPECT_EQ(TQChoiceRTBase::ForePeriodOf(QString::fromLatin1(c.line)), c.forePeriod) << c.line;
    }
}

TEST(ChoiceRTLines, AnEmptyTrialLineStopsTheLoadAtItsLine) {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("rt.yaml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edition: RT\ncomponents:\n  - name: RTprac\n    class: TQChoiceRT\n    SequenceS:\n      - \"2 2000\"\n      - \"\"\n      - \"3 1500\"\n");
    f.close();
    LoadError error;
    EXPECT_FALSE(BatteryLoader(batteryClasses()).load(dir.path(), QStringLiteral("RT"), error));
    EXPECT_TRUE(error.toString().contains(QStringLiteral("rt.yaml:7: TQChoiceRT.SequenceS: trial 2 is empty"))) << error.toString().toStdString();
}

}  // namespace
