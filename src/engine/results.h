#pragma once
// Summaries of measured series and the answer tally through which practice performance
// reaches the sequencers.

#include <QString>
#include <QtGlobal>

class QBase;

// Response-time statistics of one series. The record holds 32-bit values; sums are carried
// in 64 bits so long series cannot overflow, and every statistic inside the 32-bit range is
// exactly the one the 32-bit rule gives.
class TQRspStats {
public:
    qint32 Count = 0;
    qint64 Sum = 0;
    qint64 SumSq = 0;
    qint32 Min = 0;
    qint32 Max = 0;

    void Clear() { *this = TQRspStats(); }
    void Add(qint32 v);
    // Writes <prefix>Count, AvgRsp, StdRsp, MinRsp, MaxRsp ("N/A" where there is no data).
    void WriteStats(QBase* host, const QString& prefix) const;

    // The statistics as text, as WriteStats files them.
    QString avgText() const;
    QString stdText() const;
    QString minText() const;
    QString maxText() const;
};

void ResetTally(QBase* host);
void TallyTrial(QBase* host, bool correct);
// Returns the correct trials and stores the number of trials in `trials`.
int ReadTally(QBase* host, int& trials);
