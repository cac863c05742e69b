#pragma once
// Every wait in the battery goes through a Scheduler: the real one runs on Qt's event loop
// and the steady clock; the virtual one advances only when told, so tests and headless runs
// are exact and instant.

#include <QDateTime>
#include <QtGlobal>
#include <functional>
#include <optional>

using TimerId = quint64;  // 0 is never a valid timer

// How punctually a real-time scheduler kept its word since its last report: how many timers
// fired, how many of them more than kLateUs after their due time, the worst and when it
// happened, and how long the interface thread waited for a processor while it was ready to
// run (negative where the system does not say).
struct TimingReport {
    static constexpr qint64 kLateUs = 2000;
    int fired = 0;
    int late = 0;
    qint64 worstUs = 0;
    QDateTime worstAt;
    qint64 heldOffUs = -1;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Monotonic time in microseconds since an arbitrary origin.
    virtual qint64 now() const = 0;
    // Local wall-clock time, for log lines and the Date/Time results.
    virtual QDateTime wallClock() const = 0;

    // Start a timer firing every `ms` milliseconds (or once, when `repeating` is false).
    virtual TimerId start(int ms, std::function<void()> fn, bool repeating) = 0;
    // Change a running timer's interval; the next tick is `ms` from now.
    virtual void setInterval(TimerId id, int ms) = 0;
    // Stop and forget a timer; unknown or already-fired ids are ignored.
    virtual void kill(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;
    // Run `fn` from the event loop, after the current handler has returned.
    virtual void post(std::function<void()> fn) = 0;

    // What was measured since the last report, and a fresh start; none when no timer has fired
    // since then, or when time is virtual and always exact.
    virtual std::optional<TimingReport> takeTimingReport() { return std::nullopt; }

    qint64 nowMs() const { return now() / 1000; }

    // Holds the battery while the operator has it stopped (the password form): no timer
    // fires and nothing posted runs, and now() stands still, until resume(). Each timer then
    // fires as long after the resume as it had left at the hold, so a step's timing reads as
    // if the hold never happened. Holds nest; the outermost resume() ends the hold.
    virtual void hold() = 0;
    virtual void resume() = 0;
    virtual bool held() const = 0;
    // How long all holds so far have lasted, in microseconds: what now() leaves out of the
    // monotonic clock.
    virtual qint64 heldUs() const = 0;
};
