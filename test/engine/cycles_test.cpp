// Batteries whose steps lead back to themselves without waiting for anything: entering the
// next step from inside the last one goes only so deep; beyond that the chain goes on
// through the event loop, so the stack never grows without bound.

#include "engine/flowcontrol.h"
#include "engine/infoscreens.h"
#include "support/hostfixture.h"

namespace {

using StepCycles = HostTest;

// How deep steps were entered one inside the other, seen from inside a step's Run.
class DepthProbe : public TQFrame {
public:
    using TQFrame::TQFrame;
    void Run(QBase* host, bool skipIntro) override {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++entries;
        TQFrame::Run(host, skipIntro);
        --depth;
    }
    void DoRun() override {
        TQFrame::DoRun();
        Finish();  // finishes at once
    }
    int depth = 0, maxDepth = 0, entries = 0;
};

// Each screen has an intro message that ends at once (no time, no sound), one more call
// inside each entry; whether the next screen skips it or not, the circle never overflows.
class StepCircles : public HostTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StepCircles, ScreensThatSkipThemselvesInACircleGoOnThroughTheEventLoop) {
    const QString skip = GetParam() ? QStringLiteral("true") : QStringLiteral("false");
    loadBattery(QStringLiteral("edition: TestBattery\nTag: 1\ncomponents:\n"
                               "  - {name: Hello, class: TQFlash, Timeout: 0}\n"
                               "  - {name: A, class: TQInfo, SkipThis: true, Intro: Hello, SkipNextIntro: %1, NextFrame: B}\n"
                               "  - {name: B, class: TQInfo, SkipThis: true, Intro: Hello, SkipNextIntro: %1, NextFrame: A}\n")
                    .arg(skip));
    start(qobject_cast<TQFrameBase*>(form().component(QStringLiteral("A"))));
    // Without a way out the circle runs until the virtual clock gives up on a moment that
    // never ends; on the way it went round the circle many times over.
    EXPECT_TRUE(clock().stalled());
    EXPECT_GT(log().filter(QStringLiteral("Go to frame: \"A\".")).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(SkipNextIntro, StepCircles, ::testing::Bool());

TEST_F(StepCycles, NestingStopsAtItsLimitAndTheChainResumesFromTheLoop) {
    auto* probe = add<DepthProbe>(QStringLiteral("Probe"));
    probe->setProperty("NextFrame", QVariant::fromValue<TQFrameBase*>(probe));
    start(probe);
    EXPECT_TRUE(clock().stalled());
    EXPECT_GT(probe->entries, 1000);
    EXPECT_LE(probe->maxDepth, 64);
}

TEST_F(StepCycles, ASequencerThatIsItsOwnPartFillsTheReturnStackOfTwentyAndGoesNoDeeper) {
    loadBattery(QStringLiteral("edition: TestBattery\nTag: 1\ncomponents:\n"
                               "  - {name: Loop, class: TQFlowControl, Demo: Loop, MaxFails: 2}\n"));
    start(qobject_cast<TQFrameBase*>(form().component(QStringLiteral("Loop"))));
    EXPECT_EQ(host().returnStackDepth(), 20);
    EXPECT_TRUE(log().contains(QStringLiteral("Return stack full (20 entries): the return to the caller of \"Loop\" was not kept.")));
}

}  // namespace
