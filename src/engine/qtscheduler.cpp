#include "qtscheduler.h"

#include <QMetaObject>
#include <QTimer>

QtScheduler::QtScheduler(QObject* parent) : QObject(parent), origin_(std::chrono::steady_clock::now()) {}

QtScheduler::~QtScheduler() { qDeleteAll(timers_); }

qint64 QtScheduler::now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin_)
        .count();
}

QDateTime QtScheduler::wallClock() const { return QDateTime::currentDateTime(); }

TimerId QtScheduler::start(int ms, std::function<void()> fn, bool repeating) {
    const TimerId id = nextId_++;
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(qMax(ms, 0));
    connect(timer, &QTimer::timeout, this, [this, id, repeating, fn = std::move(fn)] {
        if (!repeating) {
            // A one-shot timer is gone before its handler runs, so the handler may start a new one.
            if (QTimer* t = timers_.take(id)) t->deleteLater();
        }
        fn();
    });
    timers_.insert(id, timer);
    timer->start();
    return id;
}

void QtScheduler::setInterval(TimerId id, int ms) {
    if (QTimer* t = timers_.value(id)) t->start(qMax(ms, 0));
}

void QtScheduler::kill(TimerId id) {
    if (QTimer* t = timers_.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

bool QtScheduler::isActive(TimerId id) const { return timers_.contains(id); }

void QtScheduler::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}
