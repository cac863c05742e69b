// What every test family relies on when it takes an answer: response times in whole
// milliseconds from the input event's own time, a step that finishes only once, and
// captions that are templates rather than formats.

#include "engine/captiontemplate.h"
#include "engine/responseclock.h"
#include "support/hostfixture.h"
#include "support/probestep.h"

namespace {

class AnswerConventions : public HostTest {};

// Whole milliseconds across a second boundary: 1.999 s is 1999 and 2.000 s is 2000 (a
// clock-fields formula would give 1099 and 200).
TEST_F(AnswerConventions, ResponseTimesAreWholeMillisecondsAcrossSecondBoundaries) {
    form();
    ResponseClock clock;
    EXPECT_EQ(clock.elapsedMs(), 0);  // not started
    advance(123);                     // an origin that is not a whole second
    clock.start(&host());
    const qint64 origin = this->clock().now();
    struct Case {
        qint64 atUs;
        qint64 expectedMs;
    };
    for (const Case& c : {Case{999, 0}, Case{1'000, 1}, Case{1'999'999, 1999}, Case{2'000'000, 2000}, Case{59'999'500, 59999},
                          Case{61'000'000, 61000}}) {
        this->clock().runUntilUs(origin + c.atUs);
        EXPECT_EQ(clock.elapsedMs(), c.expectedMs) << c.atUs << " us";
    }
}

// A touch whose event happened earlier than its handler ran is timed from the event.
TEST_F(AnswerConventions, ResponseTimeComesFromTheTouchEventNotTheHandler) {
    form();
    ResponseClock clock;
    clock.start(&host());
    const qint64 origin = this->clock().now();
    qint64 measured = -1;
    host().SetButton(0, QStringLiteral("Yes"), PercentRect{10, 10, 30, 30}, Handler(&host(), [&](QObject*) { measured = clock.elapsedMs(); }),
                     0, colors::Black);
    advance(900);  // the handler runs at 900 ms, but the finger came down at 640 ms
    const QPoint centre = screen().buttons[0].bounds.center();
    host().pointerDown(centre, origin + 640'000);
    EXPECT_EQ(measured, 640);
    // Without an event time the touch counts as happening when it is handled.
    host().pointerUp(centre);
    host().pointerDown(centre);
    EXPECT_EQ(measured, 900);
    // A stamp from before timing began counts as no time at all, never as a negative one.
    host().pointerUp(centre);
    clock.start(&host());
    host().pointerDown(centre, origin + 899'000);
    EXPECT_EQ(measured, 0);
}

// Finish hands over once per Run; a late second call and a call after Stop do nothing.
TEST_F(AnswerConventions, AStepFinishesOncePerRun) {
    auto* first = add<ProbeStep>(QStringLiteral("First"));
    auto* next = add<ProbeStep>(QStringLiteral("Next"));
    first->setNextFrame(next);
    start(first);
    first->Finish();
    first->Finish();  // a late tap or stray timer
    EXPECT_EQ(next->runs, 1);
    next->Stop();
    next->Finish();
    EXPECT_FALSE(next->isRunning());
    // Entered again, it finishes again: a step that leads back to itself runs each time.
    start(first);
    first->Finish();
    EXPECT_EQ(next->runs, 2);
}

TEST(CaptionTemplate, StemReplacesPercentSAndOtherPercentSignsStay) {
    struct Case {
        const char* caption;
        const char* stem;
        const char* shown;
    };
    for (const Case& c : {Case{"Did you see %s before?", "HOUSE", "Did you see HOUSE before?"},
                          Case{"%s", "50% off", "50% off"},
                          Case{"100% sure: %s", "tree", "100% sure: tree"},
                          Case{"%d %x %n %%s", "stem", "%d %x %n %stem"},
                          Case{"%s or %s", "a%sb", "a%sb or a%sb"},
                          Case{"ends with %", "x", "ends with %"},
                          Case{"no stem here", "x", "no stem here"}})
        EXPECT_EQ(fillCaption(QString::fromUtf8(c.caption), QString::fromUtf8(c.stem)), QString::fromUtf8(c.shown)) << c.caption;
}

}  // namespace
