#pragma once
// Texts the framed memo box shows.

#include <QStringList>

// A string list as the memo shows it: every line followed by a line feed.
inline QString memoLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    return text;
}
