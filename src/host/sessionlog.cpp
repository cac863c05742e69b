#include "sessionlog.h"

namespace {
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
}

QString SessionLog::write(const QDateTime& now, const QString& text) {
    // Whole days are dropped and the sign is kept, as a time-of-day difference would have it.
    const qint64 elapsed = first_ ? 0 : previous_.msecsTo(now) % kMsPerDay;
    const QTime t = now.time();
    const QString line = QStringLiteral("%1h %2m %3s %4ms (%5)\t%6")
                             .arg(t.hour())
                             .arg(t.minute())
                             .arg(t.second())
                             .arg(t.msec())
                             .arg(elapsed)
                             .arg(text);
    lines_.append(line);
    previous_ = now;
    first_ = false;
    if (journal) journal(line);
    if (onLine) onLine(line);
    return line;
}
