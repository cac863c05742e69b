// An input event's time from the window system's 32-bit millisecond stamp and the moment its
// handler ran: the handler's own time when it ran promptly, the end of the stamp's
// millisecond when it ran late, across the 32-bit wrap, and never a stamp that cannot be on
// the same clock.
#include "window/eventclock.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kWrapMs = qint64(1) << 32;

struct Case {
    const char* what;
    qint64 originUs;    // scheduler time at which the stamp clock read 0
    qint64 stampFullMs; // the event's stamp before it was cut to 32 bits
    qint64 arrivalUs;   // scheduler time at which the handler ran
    qint64 expectedUs;
};

TEST(EventClock, EventTimeFromStampAndArrival) {
    // Stamps are whole milliseconds; an event stamped N happened before N + 1 ms.
    const qint64 span = 1000;
    const qint64 origin = -3'600'000'000;  // the stamp clock started an hour before the scheduler's
    const Case cases[] = {
        {"prompt handler keeps its sub-millisecond arrival", 0, 5000, 5'000'400, 5'000'400},
        {"prompt handler at the very end of the stamp's millisecond", 0, 5000, 5'001'000, 5'001'000},
        {"late handler is held to the end of the stamp's millisecond", 0, 5000, 5'050'000, 5'001'000},
        {"handler held off 900 ms", 0, 5000, 5'900'250, 5'001'000},
        {"stamp a little ahead of the arrival: the arrival is the tighter bound", 0, 5003, 5'001'200, 5'001'200},
        {"another origin: prompt", origin, 3'600'123, 123'700, 123'700},
        {"another origin: late", origin, 3'600'123, 160'000, 124'000},
        {"late handler just after the 32-bit wrap, stamp just before it", 0, kWrapMs - 1, kWrapMs * 1000 + 30'000,
         kWrapMs * 1000},
        {"prompt handler just after the wrap", 0, kWrapMs + 2, (kWrapMs + 2) * 1000 + 500, (kWrapMs + 2) * 1000 + 500},
        {"late handler in the second lap, stamp in the first", 0, 2 * kWrapMs - 10, 2 * kWrapMs * 1000 + 5'000,
         (2 * kWrapMs - 9) * 1000},
        {"stamp from another clock, far behind: the arrival", 0, 123, 3'000'000'000, 3'000'000'000},
        {"stamp from another clock, far ahead: the arrival", 0, 2'000'000'000, 7'000'000, 7'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EventClock clock(c.originUs, span);
        EXPECT_EQ(clock.eventTime(quint32(quint64(c.stampFullMs)), c.arrivalUs), c.expectedUs);
    }
}

TEST(EventClock, CoarseStampWidensTheBound) {
    // A stamp read from a clock that ticks every millisecond may trail the event by that tick
    // as well, so a late handler is held to two milliseconds after the stamp, not one.
    const EventClock clock(0, 2000);
    EXPECT_EQ(clock.eventTime(5000, 5'001'500), 5'001'500);
    EXPECT_EQ(clock.eventTime(5000, 5'040'000), 5'002'000);
}

TEST(EventClock, XServerClockIsTheMonotonicClock) {
    // Placed on a scheduler whose clock reads 42 s: a stamp of "now" on the monotonic clock,
    // handled 30 ms later, is put within a span of the scheduler's now.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const qint64 monotonicUs = qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    const qint64 schedulerNow = 42'000'000;
    const EventClock clock = EventClock::forXServer(schedulerNow);
    const qint64 span = EventClock::xServerSpanUs();
    EXPECT_GE(span, 1000);
    EXPECT_LE(span, 2000);
    const qint64 at = clock.eventTime(quint32(quint64(monotonicUs / 1000)), schedulerNow + 30'000);
    EXPECT_GE(at, schedulerNow - 1000);
    EXPECT_LE(at, schedulerNow + span + 100);
}

}  // namespace
