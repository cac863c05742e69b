// The step model: intro messages, flashes and their timing, hand-over through transits, the
// return stack of sub-sequences, the end of a run, and resetting steps for a session.

#include "engine/frame.h"
#include "engine/infoscreens.h"
#include "support/hostfixture.h"
#include "support/probestep.h"

namespace {


// A sequencer-like step that launches a part as a sub-sequence and notes its return.
class Launcher : public TQFrameBase {
public:
    using TQFrameBase::TQFrameBase;
    // The bool argument is ignored. GoToFrame comes before part->Run so the return entry is
    // already on the host's stack when the part finishes.
    void Run(QBase* host, bool) override {
        host->GoToFrame(part, Handler(this, [this](QObject*) { ++returns; }));
        part->Run(host, false);
    }
    void Stop() override {}
    // Must be assigned before Run is called, since Run dereferences it.
    TQFrameBase* part = nullptr;
    // Counts how many times the host has popped this launcher's return entry.
    int returns = 0;
};

using FlashTest = HostTest;

// Worked cases: no timeout and no sound ends at once (0 ms); no timeout with a 1200 ms sound lasts
// the sound; a 100 ms timeout cuts that sound to 100 ms; a 250 ms timeout alone lasts 250 ms.
TEST_F(FlashTest, TimeoutAndSoundDecideHowLongAFlashLasts) {
    // Writes the 1200 ms sound that the second and third cases name.
    writeSilentWav(dataPath(QStringLiteral("long.wav")), 1200);
    form();
    struct Case {
        int timeout;
        QString sound;
        qint64 endsAfterMs;
    };
    for (const Case& c : {Case{0, {}, 0}, Case{0, QStringLiteral("long.wav"), 1200}, Case{100, QStringLiteral("long.wav"), 100},
                          Case{250, {}, 250}}) {
        auto* flash = add<TQFlash>(QStringLiteral("Msg"));
        flash->setProperty("Timeout", c.timeout);
        flash->setProperty("SoundFile", c.sound);
        const qint64 started = clock().nowMs();
        // Stays -1 if the done handler never runs, which makes the difference below fail.
        qint64 doneAt = -1;
        flash->Show(&host(), Handler(flash, [&](QObject*) { doneAt = clock().nowMs(); }));
        // 5000 ms is well past every expected end, so a flash that ends late still shows up as a
        // wrong duration.
        clock().advance(5000);
        EXPECT_EQ(doneAt - started, c.endsAfterMs) << "timeout " << c.timeout << " sound " << c.sound.toStdString();
        EXPECT_FALSE(screen().flash.visible);
        // Each case gets a fresh flash, so no property or handler carries over into the next one.
        delete flash;
    }
}

TEST_F(FlashTest, ATimeoutCutsOffALongerSound) {
    writeSilentWav(dataPath(QStringLiteral("long.wav")), 1200);
    auto* flash = add<TQFlash>(QStringLiteral("Msg"));
    flash->setProperty("Timeout", 100);
    flash->setProperty("SoundFile", QStringLiteral("long.wav"));
    int calls = 0;
    flash->Show(&host(), Handler(flash, [&](QObject*) { ++calls; }));
    // Clears the log so that only what the timeout causes is checked below.
    takeLog();
    clock().advance(2000);
    EXPECT_EQ(calls, 1);
    // The timeout both calls the handler once and stops the playing sound, and the sound's own end
    // at 1200 ms adds nothing more.
    EXPECT_EQ(takeLog(), QStringList{QStringLiteral("StopPlay Active")});
}

using StepTest = HostTest;

TEST_F(StepTest, IntroIsShownUnlessSkipped) {
    auto* intro = add<TQFlash>(QStringLiteral("PracticeNow"));
    intro->setProperty("Caption", QStringLiteral("Practice now."));
    intro->setProperty("Timeout", 300);
    auto* step = add<ProbeStep>(QStringLiteral("VDSprac"));
    step->setIntro(intro);

    // A true second argument skips the intro, so the step runs at once.
    step->Run(&host(), true);
    EXPECT_EQ(step->runs, 1);
    EXPECT_FALSE(screen().flash.visible);

    // Without skip, the intro flash is shown first and the step only runs once the 300 ms flash
    // timeout ends.
    step->Run(&host(), false);
    EXPECT_EQ(step->runs, 1);
    EXPECT_TRUE(screen().flash.visible);
    EXPECT_EQ(screen().flash.text, QStringLiteral("Practice now."));
    advance(300);
    EXPECT_EQ(step->runs, 2);
    EXPECT_FALSE(screen().flash.visible);
    // Running the step makes its own name the section that results are written under.
    EXPECT_EQ(host().resultSection(), QStringLiteral("VDSprac"));
}

TEST_F(StepTest, FarewellShowsBeforeTheNextStepWhichGetsSkipIntro) {
    auto* bye = add<TQFlash>(QStringLiteral("Bye"));
    bye->setProperty("Timeout", 500);
    auto* intro = add<TQFlash>(QStringLiteral("Intro"));
    auto* first = add<ProbeStep>(QStringLiteral("First"));
    auto* second = add<ProbeStep>(QStringLiteral("Second"));
    second->setIntro(intro);
    first->setNextFrame(second);
    first->setFarewell(bye);
    first->setSkipNextIntro(true);
    start(first);
    takeLog();
    // With a farewell set, finishing shows the 500 ms farewell flash first and hands over to the
    // next frame only after it.
    first->Finish();
    EXPECT_EQ(second->runs, 0);
    advance(500);
    // Second has an intro, but First's skip-next-intro makes the hand-over run it directly.
    EXPECT_EQ(second->runs, 1);  // entered with skip-intro: no intro flash
    EXPECT_TRUE(takeLog().contains(QStringLiteral("Go to frame: \"Second\".")));
    EXPECT_EQ(host().currentFrame(), second);
}

TEST_F(StepTest, AStepWithoutNextFrameReturnsToItsLauncherOrEndsTheRun) {
    auto* part = add<ProbeStep>(QStringLiteral("Part"));
    auto* launcher = add<Launcher>(QStringLiteral("FC"));
    launcher->part = part;
    // Runs Launcher::Run, which pushes a return entry and then runs the part.
    start(launcher);
    part->Finish();
    EXPECT_EQ(launcher->returns, 1);
    // Returning to a launcher does not end the run.
    EXPECT_FALSE(platform().exitStatus);

    // With the return stack now empty, the part's finish has nowhere to return to.
    start(part);  // from the top level: the run is over
    part->Finish();
    // The end of the run shows up as exactly one platform request.
    EXPECT_EQ(platform().requests, QStringList{QStringLiteral("close window")});
    EXPECT_TRUE(host().IsSessionOpen());  // a new session was opened before closing
}

TEST_F(StepTest, ReturnStackUnwindsInReverseAndRefusesA21stEntry) {
    auto* part = add<ProbeStep>(QStringLiteral("Part"));
    QStringList order;
    for (int i = 0; i < 3; ++i)
        host().GoToFrame(part, Handler(part, [&order, i](QObject*) { order << QString::number(i); }));
    for (int i = 0; i < 3; ++i) host().FrameFinished();
    EXPECT_EQ(order, QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));

    int bottom = 0, extra = 0;
    host().GoToFrame(part, Handler(part, [&](QObject*) { ++bottom; }));
    // One entry plus kReturnStackSize - 1 more fills the stack to exactly its capacity.
    for (int i = 1; i < MulBase::kReturnStackSize; ++i) host().GoToFrame(part, Handler(part, [](QObject*) {}));
    takeLog();
    // A push beyond capacity is refused and logged, so the depth stays at kReturnStackSize.
    host().GoToFrame(part, Handler(part, [&](QObject*) { ++extra; }));
    EXPECT_EQ(host().returnStackDepth(), MulBase::kReturnStackSize);
    EXPECT_TRUE(takeLog().first().startsWith(QStringLiteral("Return stack full")));
    // Popping kReturnStackSize times reaches the bottom entry last, and it runs just once.
    for (int i = 0; i < MulBase::kReturnStackSize; ++i) host().FrameFinished();
    EXPECT_EQ(bottom, 1);  // the oldest entry was not overwritten
    EXPECT_EQ(extra, 0);
}

TEST_F(StepTest, HandlersOfADestroyedStepAreDropped) {
    auto* part = add<ProbeStep>(QStringLiteral("Part"));
    auto* gone = add<ProbeStep>(QStringLiteral("Gone"));
    int calls = 0;
    // The handler belongs to gone, not to the step that was run.
    host().GoToFrame(part, Handler(gone, [&](QObject*) { ++calls; }));
    // Destroying the handler's owner drops the handler, so the later pop finds nothing to call.
    delete gone;
    host().FrameFinished();
    EXPECT_EQ(calls, 0);
}

TEST_F(StepTest, ReferencesAreClearedWhenTheTargetIsDestroyed) {
    auto* intro = add<TQFlash>(QStringLiteral("Intro"));
    auto* next = add<ProbeStep>(QStringLiteral("Next"));
    auto* step = add<ProbeStep>(QStringLiteral("Step"));
    step->setIntro(intro);
    step->setNextFrame(next);
    // Deleting the targets must null the step's intro and next-frame references rather than leave
    // them dangling.
    delete intro;
    delete next;
    EXPECT_EQ(step->intro(), nullptr);
    EXPECT_EQ(step->nextFrame(), nullptr);
}

TEST_F(StepTest, ResetFramesResetsVisibleStepsOnlyInSupervisedMode) {
    form(0);
    auto* step = add<ProbeStep>(QStringLiteral("Step"));
    // With form(0), ResetFrames resets the step.
    form().ResetFrames();
    EXPECT_EQ(step->resets, 1);
    // Setting the form's Tag to 1 stops ResetFrames from resetting it.
    form().setProperty("Tag", 1);
    form().ResetFrames();
    EXPECT_EQ(step->resets, 1);
}

TEST_F(StepTest, ResetOnEntryResetsTheNamedStepFirst) {
    auto* other = add<ProbeStep>(QStringLiteral("Other"));
    auto* step = add<ProbeStep>(QStringLiteral("Step"));
    step->setResetOnEntry(other);
    start(step);
    // Starting step first resets the step named by setResetOnEntry.
    EXPECT_EQ(other->resets, 1);
}

}  // namespace
