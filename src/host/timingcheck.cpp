/*
 * Formats the session log's per-step timing line and its per-stimulus line, giving every
 * microsecond value in milliseconds with one decimal.
 */
#include "timingcheck.h"

#include <algorithm>

namespace {

QString milliseconds(qint64 us) { return QString::number(double(us) / 1000.0, 'f', 1); }

// The nearest-rank percentile of sorted values.
qint64 percentile(const std::vector<qint64>& sorted, int p) {
    // Rank is ceil(n·p/100). With 20 lags, p=50 gives (1000+99)/100 = 10, the 10th value, and p=99
    // gives (1980+99)/100 = 20, the largest. The max with 1 keeps rank 0 inside the vector.
    const std::size_t rank = (sorted.size() * std::size_t(p) + 99) / 100;
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

QString timingCheckLine(const QString& step, const TimingReport& report, std::vector<qint64> onsetLagsUs) {
    QString line = QStringLiteral("Timing of \"%1\": %2 %3, ")
                       .arg(step)
                       .arg(report.fired)
                       .arg(report.fired == 1 ? QStringLiteral("timer") : QStringLiteral("timers"));
    const QString threshold = milliseconds(TimingReport::kLateUs);
    if (report.late == 0)
        line += QStringLiteral("none more than %1 ms late (the worst %2 ms)").arg(threshold, milliseconds(report.worstUs));
    else
        line += QStringLiteral("%1 more than %2 ms late, the worst %3 ms late at %4")
                    .arg(report.late)
                    .arg(threshold, milliseconds(report.worstUs), report.worstAt.toString(QStringLiteral("HH:mm:ss.zzz")));
    // A negative value means the wait is not known, and that part is left out.
    if (report.heldOffUs >= 0)
        line += QStringLiteral("; the interface thread waited %1 ms for a processor").arg(milliseconds(report.heldOffUs));
    if (!onsetLagsUs.empty()) {
        // The lags are taken by value, so sorting leaves the caller's vector as it was. After the
        // sort, back() is the largest lag.
        std::sort(onsetLagsUs.begin(), onsetLagsUs.end());
        line += QStringLiteral("; %1 %2 on screen %3 ms (median), %4 ms (p99), at most %5 ms after %6 shown")
                    .arg(onsetLagsUs.size())
                    .arg(onsetLagsUs.size() == 1 ? QStringLiteral("stimulus") : QStringLiteral("stimuli"),
                         milliseconds(percentile(onsetLagsUs, 50)), milliseconds(percentile(onsetLagsUs, 99)),
                         milliseconds(onsetLagsUs.back()),
                         onsetLagsUs.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"));
    }
    return line + QLatin1Char('.');
}

QString stimulusOnScreenLine(qint64 lagUs) {
    return QStringLiteral("Stimulus on screen %1 ms after it was shown.").arg(milliseconds(lagUs));
}
