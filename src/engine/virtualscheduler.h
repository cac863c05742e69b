#pragma once
// Exact virtual time for tests and headless runs: time stands still until advance() or
// runUntil() moves it; timers fire in order of due time, then creation order; posted calls
// run before any timer due at the same moment.

#include "scheduler.h"

#include <QDateTime>
#include <deque>
#include <map>

class VirtualScheduler : public Scheduler {
public:
    // The virtual day starts at 09:00:00.000 so logs are reproducible.
    explicit VirtualScheduler(QDateTime startOfDay = defaultStart());

    qint64 now() const override { return nowUs_; }
    QDateTime wallClock() const override;
    TimerId start(int ms, std::function<void()> fn, bool repeating) override;
    void setInterval(TimerId id, int ms) override;
    void kill(TimerId id) override;
    bool isActive(TimerId id) const override;
    void post(std::function<void()> fn) override;

    void hold() override { ++holdDepth_; }
    void resume() override {
        if (holdDepth_ > 0) --holdDepth_;
    }
    bool held() const override { return holdDepth_ > 0; }
    qint64 heldUs() const override { return heldUs_; }

    // Run everything due up to and including now + ms, then leave time at now + ms. While the
    // battery is held the time passes on the wall clock alone: nothing runs and now() stays.
    void advance(qint64 ms) {
        if (holdDepth_ > 0)
            heldUs_ += qMax<qint64>(0, ms) * 1000;
        else
            runUntilUs(nowUs_ + ms * 1000);
    }
    void runUntil(qint64 ms) { runUntilUs(ms * 1000); }
    void runUntilUs(qint64 us);
    // Run posted calls (not timers) until none are left at the current time.
    void runPosted();
    // Due time in µs of the next timer, or -1 when no timer is running.
    qint64 nextDueUs() const;
    bool idle() const { return posted_.empty() && timers_.empty(); }
    // Calls run at one virtual moment before the scheduler gives up as stalled: a battery
    // going round steps that take no time would otherwise never let time move on.
    static constexpr quint64 MaxCallsAtOneMoment = 500;
    // True once that happened; from then on nothing more runs.
    bool stalled() const { return stalled_; }

    static QDateTime defaultStart();

private:
    struct Timer {
        qint64 dueUs;
        qint64 intervalUs;
        bool repeating;
        std::function<void()> fn;
    };
    // Key: (due time, sequence) so that equal due times keep creation order.
    using Key = std::pair<qint64, quint64>;
    bool runOne(qint64 limitUs);
    // Counts a call about to run; false (and stalled) when one moment has had too many.
    bool mayRun();

    QDateTime start_;
    qint64 nowUs_ = 0;
    quint64 nextId_ = 1;
    quint64 nextSeq_ = 1;
    std::map<TimerId, Timer> timers_;
    std::map<Key, TimerId> queue_;
    std::deque<std::function<void()>> posted_;
    qint64 momentUs_ = -1;
    int holdDepth_ = 0;
    qint64 heldUs_ = 0;
    quint64 callsAtMoment_ = 0;
    bool stalled_ = false;
};
