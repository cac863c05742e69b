#pragma once
// A configured caption around an item's stem ("Did you see %s?") is a template, not a
// printf format: each "%s" is replaced by the stem as plain text, and any other "%" (a
// stored "100%" or "%d") is shown as it stands.

#include <QString>

inline QString fillCaption(const QString& caption, const QString& stem) {
    QString out;
    out.reserve(caption.size() + stem.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('%') && i + 1 < caption.size() && caption[i + 1] == QLatin1Char('s')) {
            out += stem;
            ++i;
        } else {
            out += caption[i];
        }
    }
    return out;
}
