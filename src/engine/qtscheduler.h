#pragma once
// The station's scheduler: precise timers on the interface thread's event loop and the
// steady clock. Never a coarse timer: everything the subject sees or does is timed here.
// On Linux each timer is a kernel timer on the steady clock (timerfd) watched by the event
// loop, so it fires within microseconds of its due time, never before it; Qt's own timers
// wake the loop only to the millisecond. Elsewhere, and for 0 ms, a precise QTimer is used.
// It also checks itself: how late each timer's handler runs after its due time, and how long
// the interface thread waited for a processor, reported by takeTimingReport().

#include "scheduler.h"

#include <QObject>
#include <QHash>
#include <chrono>
#include <vector>

class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    qint64 now() const override;
    QDateTime wallClock() const override;
    TimerId start(int ms, std::function<void()> fn, bool repeating) override;
    void setInterval(TimerId id, int ms) override;
    void kill(TimerId id) override;
    bool isActive(TimerId id) const override;
    void post(std::function<void()> fn) override;
    std::optional<TimingReport> takeTimingReport() override;
    void hold() override;
    void resume() override;
    bool held() const override { return holdDepth_ > 0; }
    qint64 heldUs() const override;

private:
    class Timer;
    void fired(TimerId id, qint64 lateUs);
    // The interface thread's total wait for a processor so far (ns), or -1.
    qint64 waitedNs() const;

    std::chrono::steady_clock::time_point origin_;
    TimerId nextId_ = 1;
    QHash<TimerId, Timer*> timers_;
    TimingReport report_;
    qint64 waitedAtReportNs_ = -1;
    int threadId_ = 0;  // the interface thread's, where the system numbers threads
    int holdDepth_ = 0;
    std::chrono::steady_clock::time_point holdStart_;
    qint64 heldUs_ = 0;  // the holds that have ended
    std::vector<std::function<void()>> deferred_;
};
