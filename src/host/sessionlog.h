#pragma once
// The session log: every screen event, sound and touch as a time-stamped line
// "<h>h <m>m <s>s <ms>ms (<elapsed>)\t<text>", elapsed being the milliseconds since the
// previous line (0 for the first line since the program started).

#include <QDateTime>
#include <QStringList>
#include <functional>

class SessionLog {
public:
    // Append one line stamped with `now`; returns the line as written.
    QString write(const QDateTime& now, const QString& text);
    // A new session starts with an empty log; the elapsed time keeps counting from the last line.
    void clear() { lines_.clear(); }
    const QStringList& lines() const { return lines_; }

    // Called with every line as it is written (headless --log, the monitor window).
    std::function<void(const QString&)> onLine;
    // Called with every line before onLine: the line is kept before anyone is told of it.
    std::function<void(const QString&)> journal;

private:
    QStringList lines_;
    QDateTime previous_;
    bool first_ = true;
};
