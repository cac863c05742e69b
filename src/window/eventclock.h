#pragma once
// When an input event happened, on the scheduler's steady clock. The window system stamps
// each press, release, move and key with its own clock: the X server in whole milliseconds
// of the system's monotonic clock, wrapping at 32 bits (every 49.7 days). The handler sees
// the event only when the interface thread gets to it, which on a busy machine can be tens
// of milliseconds later.
//
// Both the arrival (the moment the handler runs) and the end of the stamp's millisecond are
// moments the event cannot have happened after, so the event's time is the earlier of the
// two: a handler that runs promptly keeps its sub-millisecond arrival, a late one is held to
// the stamp. A stamp that cannot be on the same clock (ahead of the arrival by more than the
// stamp's own coarseness, or further behind it than any hold-up) is not used.

#include <QtGlobal>

class EventClock {
public:
    // How far a stamp may trail the event: its own millisecond, plus the tick of the coarse
    // clock the X server reads when that clock ticks at least once a millisecond.
    static qint64 xServerSpanUs();
    // A stamp further behind the arrival than this is taken to come from another clock.
    static constexpr qint64 kLongestHoldUpUs = 10'000'000;

    // `originUs`: the scheduler time at which the stamp clock read 0. `spanUs`: how long after
    // the start of its millisecond an event may have happened.
    EventClock(qint64 originUs, qint64 spanUs) : originUs_(originUs), spanUs_(spanUs) {}

    // The stamp clock of the X server (the system's monotonic clock) placed on the scheduler's
    // clock, given the scheduler's now() read at this moment.
    static EventClock forXServer(qint64 schedulerNowUs);

    // The event's time on the scheduler's clock, from its 32-bit millisecond stamp and the
    // scheduler time at which its handler runs.
    qint64 eventTime(quint32 stampMs, qint64 arrivalUs) const;

private:
    qint64 originUs_;
    qint64 spanUs_;
};
