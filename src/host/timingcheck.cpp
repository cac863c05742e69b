#include "timingcheck.h"

namespace {

QString milliseconds(qint64 us) { return QString::number(double(us) / 1000.0, 'f', 1); }

}  // namespace

QString timingCheckLine(const QString& step, const TimingReport& report) {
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
    if (report.heldOffUs >= 0)
        line += QStringLiteral("; the interface thread waited %1 ms for a processor").arg(milliseconds(report.heldOffUs));
    return line + QLatin1Char('.');
}
