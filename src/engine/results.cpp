/*
 * TQRspStats builds up a series in Add, keeping count, sum, sum of squares and extremes. From
 * these the getters derive the average, sample standard deviation, minimum and maximum, and
 * WriteStats files them under one prefix. The tally helpers work on the answer tally the host
 * holds: they reset it, count each trial and read both counts back.
 */
#include "results.h"

#include "qbase.h"

#include <cmath>

void TQRspStats::Add(qint32 v) {
    // The first value sets both extremes, so the zero defaults never count as a minimum or
    // maximum.
    if (Count == 0) {
        Min = v;
        Max = v;
    } else {
        if (v < Min) Min = v;
        if (v > Max) Max = v;
    }
    Count += 1;
    Sum += v;
    SumSq += qint64(v) * v;
}

QString TQRspStats::avgText() const {
    if (Count <= 0) return QStringLiteral("N/A");
    return QString::number(Sum / Count);  // C++ division truncates toward zero
}

QString TQRspStats::stdText() const {
    if (Count < 2) return QStringLiteral("N/A");
    // (Sum*Sum)/Count in 128 bits: Sum alone may already be past 32 bits.
    const __int128 t = (__int128(Sum) * Sum) / Count;
    // Example: 100, 200 and 300 give Sum 600, SumSq 140000, t 120000 and var 20000 / 2 = 10000, so
    // the deviation is 100; integer division truncates before the root is taken.
    const __int128 var = (__int128(SumSq) - t) / (Count - 1);
    // t <= Sum*Sum/Count <= SumSq, so var is never negative with exact arithmetic.
    const double v = std::sqrt(double(var));
    return QString::number(qint64(std::trunc(v)));
}

QString TQRspStats::minText() const { return Count <= 0 ? QStringLiteral("N/A") : QString::number(Min); }

QString TQRspStats::maxText() const { return Count <= 0 ? QStringLiteral("N/A") : QString::number(Max); }

void TQRspStats::WriteStats(QBase* host, const QString& prefix) const {
    host->WriteResult(prefix + QStringLiteral("Count"), QString::number(Count));
    host->WriteResult(prefix + QStringLiteral("AvgRsp"), avgText());
    host->WriteResult(prefix + QStringLiteral("StdRsp"), stdText());
    host->WriteResult(prefix + QStringLiteral("MinRsp"), minText());
    host->WriteResult(prefix + QStringLiteral("MaxRsp"), maxText());
}

void ResetTally(QBase* host) {
    host->tally() = AnswerTally();
}

void TallyTrial(QBase* host, bool correct) {
    AnswerTally& t = host->tally();
    t.TallyTrials += 1;
    if (correct) t.TallyCorrect += 1;
}

int ReadTally(QBase* host, int& trials) {
    trials = host->tally().TallyTrials;
    return host->tally().TallyCorrect;
}
