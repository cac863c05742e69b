#pragma once
// The station's scheduler: precise Qt timers on the interface thread's event loop and the
// steady clock. Never a coarse timer: everything the subject sees or does is timed here.

#include "scheduler.h"

#include <QObject>
#include <QHash>
#include <chrono>

class QTimer;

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

private:
    std::chrono::steady_clock::time_point origin_;
    TimerId nextId_ = 1;
    QHash<TimerId, QTimer*> timers_;
};
