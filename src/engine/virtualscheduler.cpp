/*
 * Holds virtual time in nowUs_ and keeps each timer twice: by id in timers_ with its handler, and
 * in queue_ under (due time, sequence), whose first entry fires next. runUntilUs repeats runOne,
 * which runs one posted call ahead of any timer, or else the earliest timer due within the limit.
 * mayRun counts the calls at each moment, and a hold stops both runners and moves the skipped time
 * into heldUs_.
 */
#include "virtualscheduler.h"

VirtualScheduler::VirtualScheduler(QDateTime startOfDay) : start_(std::move(startOfDay)) {}

QDateTime VirtualScheduler::defaultStart() {
    return QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0, 0));
}

// The wall clock also counts held time, which now() leaves out: a now of 5,000,000 µs with
// 2,000,000 µs held reads as the start plus 7000 ms.
QDateTime VirtualScheduler::wallClock() const { return start_.addMSecs((nowUs_ + heldUs_) / 1000); }

TimerId VirtualScheduler::start(int ms, std::function<void()> fn, bool repeating) {
    const TimerId id = nextId_++;
    // A negative interval is treated as zero, so such a timer is due at the current moment.
    const qint64 interval = qint64(qMax(ms, 0)) * 1000;
    timers_[id] = Timer{nowUs_ + interval, interval, repeating, std::move(fn)};
    queue_[{nowUs_ + interval, nextSeq_++}] = id;
    return id;
}

void VirtualScheduler::setInterval(TimerId id, int ms) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    for (auto q = queue_.begin(); q != queue_.end(); ++q)
        if (q->second == id) {
            queue_.erase(q);
            break;
        }
    it->second.intervalUs = qint64(qMax(ms, 0)) * 1000;
    it->second.dueUs = nowUs_ + it->second.intervalUs;
    // A fresh sequence number puts the rescheduled timer after any others due at the same time.
    queue_[{it->second.dueUs, nextSeq_++}] = id;
}

void VirtualScheduler::kill(TimerId id) {
    if (timers_.erase(id) == 0) return;
    for (auto q = queue_.begin(); q != queue_.end(); ++q)
        if (q->second == id) {
            queue_.erase(q);
            break;
        }
}

bool VirtualScheduler::isActive(TimerId id) const { return timers_.count(id) != 0; }

void VirtualScheduler::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

bool VirtualScheduler::mayRun() {
    if (stalled_) return false;
    if (nowUs_ != momentUs_) {
        momentUs_ = nowUs_;
        callsAtMoment_ = 0;
    }
    // Once set, stalled_ is never cleared: the 501st call at one moment stops the scheduler for
    // good.
    stalled_ = ++callsAtMoment_ > MaxCallsAtOneMoment;
    return !stalled_;
}

void VirtualScheduler::runPosted() {
    while (holdDepth_ == 0 && !posted_.empty() && mayRun()) {
        auto fn = std::move(posted_.front());
        posted_.pop_front();
        fn();
    }
}

qint64 VirtualScheduler::nextDueUs() const { return queue_.empty() ? -1 : queue_.begin()->first.first; }

bool VirtualScheduler::runOne(qint64 limitUs) {
    if (stalled_ || holdDepth_ > 0) return false;
    if (!posted_.empty()) {
        if (!mayRun()) return false;
        auto fn = std::move(posted_.front());
        posted_.pop_front();
        fn();
        return true;
    }
    if (queue_.empty()) return false;
    auto first = queue_.begin();
    if (first->first.first > limitUs) return false;
    const TimerId id = first->second;
    const qint64 due = first->first.first;
    queue_.erase(first);
    auto it = timers_.find(id);
    if (it == timers_.end()) return true;
    nowUs_ = qMax(nowUs_, due);
    if (!mayRun()) return false;
    std::function<void()> fn = it->second.fn;  // the handler may kill or restart its timer
    // A repeating timer is queued again before its handler runs, so a kill() from inside the
    // handler removes that new entry.
    if (it->second.repeating) {
        // A zero interval still moves on by one microsecond so a repeating timer cannot
        // starve the rest of the battery.
        it->second.dueUs = nowUs_ + qMax<qint64>(it->second.intervalUs, 1);
        queue_[{it->second.dueUs, nextSeq_++}] = id;
    } else {
        timers_.erase(it);
    }
    fn();
    return true;
}

void VirtualScheduler::runUntilUs(qint64 us) {
    if (holdDepth_ > 0) {
        heldUs_ += qMax<qint64>(0, us - nowUs_);
        return;
    }
    while (runOne(us)) {
    }
    if (us > nowUs_) nowUs_ = us;
}
