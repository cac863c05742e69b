/*
 * Runs the scored trail: DoRun lays the circles with three touch handlers, starts the optional
 * time-out and the elapsed clock, and zeroes the counters. Each link or wrong touch files the time
 * since the previous event under the number of errors made since the last link. A finished trail
 * or the time-out writes the results and detaches the trail handlers.
 */
#include "sat.h"

namespace {
// The completed trail stays on screen this long.
constexpr int kCompletedPauseMs = 1500;
// Four buckets per kind; the last gathers every event after three or more errors since a link.
constexpr int kTries = 4;
}

void TQSAT::DoRun() {
    TQFrame::DoRun();
    BuildTrail(Handler(this, &TQSAT::WrongCircle), Handler(this, &TQSAT::Linked), Handler(this, &TQSAT::TrailCompleted));
    // The default Timeout of -1, or 0, means the trail never times out.
    if (timeout_ > 0) timer_.start(host()->scheduler(), timeout_, [this] { TimedOut(); });
    elapsed_.start(host());
    firstEventSeen_ = false;
    attempt_ = links_ = errors_ = 0;
    for (TQRspStats& s : linkTimes_) s.Clear();
    for (TQRspStats& s : errorTimes_) s.Clear();
}

std::optional<qint32> TQSAT::sinceLastEvent() {
    // Events are timed at the touches that made them.
    const qint64 t = host()->inputTime();
    std::optional<qint32> since;
    // The first event has no earlier event to measure from, so its time is dropped from every
    // bucket.
    if (firstEventSeen_)
        since = qint32((t - lastEventUs_) / 1000);
    else
        firstEventSeen_ = true;
    lastEventUs_ = t;
    return since;
}

void TQSAT::Linked() {
    if (const auto ms = sinceLastEvent()) linkTimes_[attempt_].Add(*ms);
    attempt_ = 0;
    ++links_;
}

void TQSAT::WrongCircle() {
    host()->PlayFile(QStringLiteral("Wrong.wav"), std::nullopt, Handler());
    ++errors_;
    if (const auto ms = sinceLastEvent()) errorTimes_[attempt_].Add(*ms);
    // Example: three wrong touches in a row leave attempt_ at 3, and a fourth still files under
    // bucket 3 (Attempt4).
    if (attempt_ < kTries - 1) ++attempt_;
}

void TQSAT::TrailCompleted() {
    timer_.start(host()->scheduler(), kCompletedPauseMs, [this] {
        timer_.kill();
        Finish();
    });
    WriteResults(false);
    TallyTrial(host(), true);
    host()->ClearTrailHandlers();
}

void TQSAT::TimedOut() {
    timer_.kill();
    host()->ClearTrailHandlers();
    WriteResults(true);
    if (TQTransit* after = afterTimeout_)
        after->Go(host());
    else
        Finish();
}

void TQSAT::WriteResults(bool timedOut) {
    QBase* h = host();
    TallyTrial(h, !timedOut);
    h->WriteResult(QStringLiteral("TimeElapsed"), QString::number(elapsed_.elapsedMs()));
    h->WriteResult(QStringLiteral("Errors"), QString::number(errors_));
    for (int k = 1; k <= kTries; ++k) {
        linkTimes_[k - 1].WriteStats(h, QStringLiteral("Attempt%1Cor").arg(k));
        errorTimes_[k - 1].WriteStats(h, QStringLiteral("Attempt%1Err").arg(k));
    }
    h->WriteResult(QStringLiteral("Timeout"), timedOut ? QStringLiteral("yes") : QStringLiteral("no"));
}

void TQSAT::Stop() {
    timer_.kill();
    TQSATbase::Stop();
    if (host()) host()->ClearTrailHandlers();
}
