#pragma once
// The speed test: once the instruction has ended, the subject taps as fast as possible while
// the clock runs for Duration. Written: the number of taps and the pauses between them for
// the whole period and for each half.

#include "engine/results.h"
#include "tappbase.h"

class TQTapping2 : public TQTappBase {
    Q_OBJECT
    Q_PROPERTY(TPersRect* ClockPos READ clockPos)
    Q_PROPERTY(QString ClockText MEMBER clockText_)
public:
    explicit TQTapping2(QObject* owner = nullptr)
        : TQTappBase(owner), clockPos_(new TPersRect(80, 0, 100, 20, this)) {}

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;

    TPersRect* clockPos() const { return clockPos_; }

private:
    void Tapped();
    void TimeUp();
    static void writePauses(QBase* host, const QString& suffix, const TQRspStats& pauses);

    TPersRect* clockPos_;
    QString clockText_;

    bool tapping_ = false;
    int tapCount_ = 0;
    TQRspStats all_, firstHalf_, secondHalf_;
    qint64 startUs_ = 0;
    qint64 lastTapUs_ = 0;
};
