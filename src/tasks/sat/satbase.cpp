#include "satbase.h"

namespace {
// A coordinate is the run of digits at the start of its field (after any blanks); what
// follows it, such as the tab the stored lines end with, is not read.
int leadingNumber(const QString& field) {
    int i = 0;
    while (i < field.size() && field.at(i) == QLatin1Char(' ')) ++i;
    int v = 0;
    for (; i < field.size() && field.at(i) >= QLatin1Char('0') && field.at(i) <= QLatin1Char('9') && v < 100000; ++i)
        v = v * 10 + (field.at(i).unicode() - '0');
    return v;
}
}  // namespace

int TQSATbase::BuildTrail(Handler onError, Handler onLink, Handler onCompleted) {
    int circles = 0;
    for (const QString& line : sequence_) {
        const int first = line.indexOf(QLatin1Char(','));
        const int second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
        if (second < 0) continue;
        host()->AddTrailCircle(line.left(first), leadingNumber(line.mid(first + 1, second - first - 1)),
                               leadingNumber(line.mid(second + 1)));
        ++circles;
    }
    host()->ShowTrail(std::move(onCompleted), std::move(onLink), std::move(onError));
    return circles;
}
