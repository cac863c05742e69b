// Response times start when the stimulus reached the screen: a view that reports its frames
// moves the start of every response clock from the moment a step showed its stimulus to the
// onset of the first frame drawn after it; without one the start stays exact.
#include "engine/responseclock.h"
#include "support/hostfixture.h"

namespace {

class StimulusOnsetTest : public HostTest {
protected:
    StimulusOnsets& onsets() { return host().stimulusOnsets(); }
    // A view that draws and shows a frame at once, so nothing is left over from the set-up.
    void frameShownNow() { onsets().frameOnScreen(onsets().frameBegun(), clock().now()); }
};

TEST_F(StimulusOnsetTest, ResponseIsTimedFromTheOnsetOfTheFrameThatShowedIt) {
    int settled = 0;
    onsets().setFrameReporter([&] { ++settled; });
    frameShownNow();
    advance(1000);
    // A frame begun before the stimulus is still on its way; it does not show it.
    const quint64 earlier = onsets().frameBegun();
    host().SetInstruction(QStringLiteral("Touch the green circle"));
    ResponseClock rt;
    rt.start(&host());
    takeLog();
    advance(3);
    onsets().frameOnScreen(earlier, clock().now());
    const quint64 frame = onsets().frameBegun();
    advance(9);
    onsets().frameOnScreen(frame, clock().now());
    advance(300);
    EXPECT_EQ(rt.elapsedMs(), 300);
    EXPECT_EQ(takeLog(), QStringList{QStringLiteral("Stimulus on screen 12.0 ms after it was shown.")});
    EXPECT_EQ(settled, 0);
    // A later frame does not move it.
    host().SetInstruction(QStringLiteral("Again"));
    frameShownNow();
    EXPECT_EQ(rt.elapsedMs(), 300);
}

TEST_F(StimulusOnsetTest, StartWithNothingNewOnTheScreenKeepsTheMomentShown) {
    onsets().setFrameReporter([] {});
    frameShownNow();
    ResponseClock rt;
    rt.start(&host());
    advance(50);
    host().SetInstruction(QStringLiteral("Later"));
    frameShownNow();
    advance(100);
    EXPECT_EQ(rt.elapsedMs(), 150);
}

TEST_F(StimulusOnsetTest, AnswerBeforeTheViewReportedTheDrawnFrameAsksItToReportNow) {
    std::optional<quint64> drawn;
    onsets().setFrameReporter([&] {
        if (drawn) onsets().frameOnScreen(*std::exchange(drawn, std::nullopt), clock().now());
    });
    frameShownNow();
    host().SetInstruction(QStringLiteral("Touch"));
    ResponseClock rt;
    rt.start(&host());
    advance(2);
    drawn = onsets().frameBegun();
    advance(5);
    // Its onset is taken now, 7 ms after it was shown, not left at the moment shown.
    EXPECT_EQ(rt.elapsedMs(), 0);
    advance(40);
    EXPECT_EQ(rt.elapsedMs(), 40);
}

TEST_F(StimulusOnsetTest, WithoutAViewTheMomentShownIsExact) {
    onsets().frameOnScreen(onsets().frameBegun(), clock().now() + 50'000);
    host().SetInstruction(QStringLiteral("Touch"));
    ResponseClock rt;
    rt.start(&host());
    advance(250);
    EXPECT_EQ(rt.elapsedMs(), 250);
    EXPECT_TRUE(takeLog().filter(QStringLiteral("Stimulus on screen")).isEmpty());
}

}  // namespace
