#include "eventclock.h"

#include <algorithm>
#include <time.h>

namespace {

qint64 microseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000; }

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

qint64 EventClock::xServerSpanUs() {
    // The X server reads the coarse monotonic clock when that clock's tick is a millisecond or
    // finer, and the exact one otherwise; a coarse reading trails the moment by up to a tick.
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0 && res.tv_sec == 0 && res.tv_nsec <= 1000000)
        return 1000 + (res.tv_nsec + 999) / 1000;
    return 1000;
}

EventClock EventClock::forXServer(qint64 schedulerNowUs) {
    // The steady clock is the monotonic clock with another origin.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return EventClock(schedulerNowUs - microseconds(now), xServerSpanUs());
}

qint64 EventClock::eventTime(quint32 stampMs, qint64 arrivalUs) const {
    // The stamp keeps only the low 32 bits of its milliseconds; the full count is the one
    // nearest the arrival's.
    const qint64 arrivalMs = floorDiv(arrivalUs - originUs_, 1000);
    const qint64 stampFullMs = arrivalMs + qint32(stampMs - quint32(quint64(arrivalMs)));
    const qint64 stampStartUs = originUs_ + stampFullMs * 1000;
    if (arrivalUs - stampStartUs > kLongestHoldUpUs) return arrivalUs;
    return std::min(arrivalUs, stampStartUs + spanUs_);
}
