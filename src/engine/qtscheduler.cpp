#include "qtscheduler.h"

#include <QFile>
#include <QMetaObject>
#include <QTimer>
#include <utility>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// The steady clock's own reading in nanoseconds: the kernel's monotonic clock on Linux.
qint64 monotonicNs() {
#ifdef Q_OS_LINUX
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

}  // namespace

// One timer of the scheduler: a kernel timer where there is one, otherwise a precise QTimer.
// Stopping or re-arming never deletes anything, so a handler may do either to its own timer.
// It knows when each tick was due, so every firing says how late it came.
class QtScheduler::Timer : public QObject {
public:
    Timer(std::function<void()> fn, bool repeating, std::function<void(qint64 lateUs)> onFire)
        : fn_(std::move(fn)), onFire_(std::move(onFire)), repeating_(repeating) {}
    ~Timer() override {
#ifdef Q_OS_LINUX
        delete notifier_;
        if (fd_ >= 0) ::close(fd_);
#endif
    }

    bool repeating() const { return repeating_; }
    void run() const { fn_(); }

    // (Re)starts the timer: first due `ms` from now, then every `ms` when repeating.
    void arm(int ms) {
        ms = qMax(ms, 0);
        armIn(qint64(ms) * 1000000, qint64(ms) * 1000000);
    }

    // Starts the timer with its first tick `firstNs` from now and then every `intervalNs`.
    void armIn(qint64 firstNs, qint64 intervalNs) {
        intervalNs_ = intervalNs;
        dueNs_ = monotonicNs() + firstNs;
#ifdef Q_OS_LINUX
        if (intervalNs_ > 0 && setKernelTimer()) {
            if (qtTimer_) qtTimer_->stop();
            return;
        }
        if (notifier_) notifier_->setEnabled(false);
#endif
        if (!qtTimer_) {
            qtTimer_ = new QTimer(this);
            qtTimer_->setTimerType(Qt::PreciseTimer);
            qtTimer_->setSingleShot(!repeating_);
            connect(qtTimer_, &QTimer::timeout, this, [this] { fire(1); });
        }
        qtTimer_->start(int((firstNs + 999999) / 1000000));
    }

    // The battery is held: the timer stops, keeping what it had left until its next tick.
    void suspend() {
        remainingNs_ = qMax<qint64>(0, dueNs_ - monotonicNs());
        stop();
    }
    // A timer started or changed while the battery is held waits for the resume.
    void suspendWith(int ms) {
        intervalNs_ = qint64(qMax(ms, 0)) * 1000000;
        remainingNs_ = intervalNs_;
    }
    // The hold has ended: the next tick comes as long from now as was left at the hold.
    void resumeAfterHold() { armIn(remainingNs_, intervalNs_); }

    void stop() {
        if (qtTimer_) qtTimer_->stop();
#ifdef Q_OS_LINUX
        if (notifier_) notifier_->setEnabled(false);
#endif
    }

private:
    // `ticks` due ticks are served by one call: lateness counts from the earliest of them.
    void fire(quint64 ticks) {
        const qint64 now = monotonicNs();
        const qint64 lateUs = qMax<qint64>(0, (now - dueNs_) / 1000);
        // A repeating QTimer resumed after a hold ran its first tick short; it goes back to its interval.
        if (qtTimer_ && qtTimer_->isActive() && qint64(qtTimer_->interval()) * 1000000 != intervalNs_)
            qtTimer_->setInterval(int(intervalNs_ / 1000000));
        dueNs_ = qtTimer_ && qtTimer_->isActive() ? now + intervalNs_ : dueNs_ + qint64(ticks) * intervalNs_;
        onFire_(lateUs);
    }

#ifdef Q_OS_LINUX
    // The kernel timer counts on CLOCK_MONOTONIC, the steady clock's own, to an absolute due
    // time, so the wait is never shortened by the time it took to get here.
    bool setKernelTimer() {
        if (fd_ < 0) {
            fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
            if (fd_ < 0) return false;
            notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [this] {
                quint64 expirations = 0;
                // Ticks missed while the loop was busy are not made up: one call, like a QTimer.
                if (::read(fd_, &expirations, sizeof expirations) != qint64(sizeof expirations)) return;
                if (!repeating_) notifier_->setEnabled(false);
                fire(expirations);
            });
        }
        itimerspec due{};
        due.it_value = {time_t(dueNs_ / 1000000000), long(dueNs_ % 1000000000)};
        if (repeating_) due.it_interval = {time_t(intervalNs_ / 1000000000), long(intervalNs_ % 1000000000)};
        // Setting the time also clears any expiry not yet read.
        if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &due, nullptr) != 0) return false;
        notifier_->setEnabled(true);
        return true;
    }
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
#endif
    std::function<void()> fn_;
    std::function<void(qint64)> onFire_;
    bool repeating_;
    QTimer* qtTimer_ = nullptr;
    qint64 intervalNs_ = 0;
    qint64 dueNs_ = 0;        // the earliest tick not yet served, on monotonicNs()
    qint64 remainingNs_ = 0;  // while the battery is held: how long until the next tick
};

QtScheduler::QtScheduler(QObject* parent) : QObject(parent), origin_(std::chrono::steady_clock::now()) {
#ifdef Q_OS_LINUX
    threadId_ = int(::gettid());
#endif
    waitedAtReportNs_ = waitedNs();
}

QtScheduler::~QtScheduler() { qDeleteAll(timers_); }

qint64 QtScheduler::now() const {
    const auto steady = holdDepth_ > 0 ? holdStart_ : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(steady - origin_).count() - heldUs_;
}

void QtScheduler::hold() {
    if (holdDepth_++ > 0) return;
    holdStart_ = std::chrono::steady_clock::now();
    for (Timer* t : std::as_const(timers_)) t->suspend();
}

void QtScheduler::resume() {
    if (holdDepth_ == 0 || --holdDepth_ > 0) return;
    heldUs_ += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - holdStart_).count();
    for (Timer* t : std::as_const(timers_)) t->resumeAfterHold();
    // What was posted during the hold runs now, in the order it was posted.
    for (auto& fn : std::exchange(deferred_, {})) post(std::move(fn));
}

qint64 QtScheduler::heldUs() const {
    qint64 total = heldUs_;
    if (holdDepth_ > 0)
        total += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - holdStart_).count();
    return total;
}

QDateTime QtScheduler::wallClock() const { return QDateTime::currentDateTime(); }

TimerId QtScheduler::start(int ms, std::function<void()> fn, bool repeating) {
    const TimerId id = nextId_++;
    auto* timer = new Timer(std::move(fn), repeating, [this, id](qint64 lateUs) { fired(id, lateUs); });
    timers_.insert(id, timer);
    if (holdDepth_ > 0)
        timer->suspendWith(ms);
    else
        timer->arm(ms);
    return id;
}

void QtScheduler::fired(TimerId id, qint64 lateUs) {
    Timer* t = timers_.value(id);
    if (!t) return;
    ++report_.fired;
    if (lateUs > TimingReport::kLateUs) ++report_.late;
    if (lateUs > report_.worstUs) {
        report_.worstUs = lateUs;
        report_.worstAt = wallClock();
    }
    if (t->repeating()) {
        t->run();
        return;
    }
    // A one-shot timer is gone before its handler runs, so the handler may start a new one.
    timers_.remove(id);
    t->stop();
    t->deleteLater();
    t->run();
}

void QtScheduler::setInterval(TimerId id, int ms) {
    Timer* t = timers_.value(id);
    if (!t) return;
    if (holdDepth_ > 0)
        t->suspendWith(ms);
    else
        t->arm(ms);
}

void QtScheduler::kill(TimerId id) {
    if (Timer* t = timers_.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

bool QtScheduler::isActive(TimerId id) const { return timers_.contains(id); }

void QtScheduler::post(std::function<void()> fn) {
    // A call that comes due while the battery is held waits for the resume.
    QMetaObject::invokeMethod(
        this,
        [this, fn = std::move(fn)]() mutable {
            if (holdDepth_ > 0)
                deferred_.push_back(std::move(fn));
            else
                fn();
        },
        Qt::QueuedConnection);
}

qint64 QtScheduler::waitedNs() const {
#ifdef Q_OS_LINUX
    // The kernel's scheduler statistics of the thread: time on a processor, time waiting for one.
    QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(threadId_));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 waited = fields.value(1).toLongLong(&ok);
    return ok ? waited : -1;
#else
    return -1;
#endif
}

std::optional<TimingReport> QtScheduler::takeTimingReport() {
    if (report_.fired == 0) return std::nullopt;
    TimingReport r = report_;
    const qint64 waited = waitedNs();
    if (waited >= 0 && waitedAtReportNs_ >= 0) r.heldOffUs = (waited - waitedAtReportNs_) / 1000;
    waitedAtReportNs_ = waited;
    report_ = TimingReport();
    return r;
}
