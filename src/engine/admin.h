#pragma once
// TQAdmin is the operator's menu: up to 18 named entry points into the battery (the start of
// the session, each test's title screen, the closing screen). Shown after the operator
// interrupts the run; the operator keys jump to its entries without showing it. It also
// remembers which entries the operator restarted during the session, for the debriefing.

#include "frame.h"

#include <QPointer>
#include <array>

class TQAdmin : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QString ProgressLabel1 MEMBER progressLabel1_)
    Q_PROPERTY(QString ProgressLabel2 MEMBER progressLabel2_)
    Q_PROPERTY(QString ProgressLabel3 MEMBER progressLabel3_)
    Q_PROPERTY(TQFrameBase* Frame00 READ frame00 WRITE setFrame00)
    Q_PROPERTY(QString FrameName00 READ frameName00 WRITE setFrameName00)
    Q_PROPERTY(TQFrameBase* Frame01 READ frame01 WRITE setFrame01)
    Q_PROPERTY(QString FrameName01 READ frameName01 WRITE setFrameName01)
    Q_PROPERTY(TQFrameBase* Frame02 READ frame02 WRITE setFrame02)
    Q_PROPERTY(QString FrameName02 READ frameName02 WRITE setFrameName02)
    Q_PROPERTY(TQFrameBase* Frame03 READ frame03 WRITE setFrame03)
    Q_PROPERTY(QString FrameName03 READ frameName03 WRITE setFrameName03)
    Q_PROPERTY(TQFrameBase* Frame04 READ frame04 WRITE setFrame04)
    Q_PROPERTY(QString FrameName04 READ frameName04 WRITE setFrameName04)
    Q_PROPERTY(TQFrameBase* Frame05 READ frame05 WRITE setFrame05)
    Q_PROPERTY(QString FrameName05 READ frameName05 WRITE setFrameName05)
    Q_PROPERTY(TQFrameBase* Frame06 READ frame06 WRITE setFrame06)
    Q_PROPERTY(QString FrameName06 READ frameName06 WRITE setFrameName06)
    Q_PROPERTY(TQFrameBase* Frame07 READ frame07 WRITE setFrame07)
    Q_PROPERTY(QString FrameName07 READ frameName07 WRITE setFrameName07)
    Q_PROPERTY(TQFrameBase* Frame08 READ frame08 WRITE setFrame08)
    Q_PROPERTY(QString FrameName08 READ frameName08 WRITE setFrameName08)
    Q_PROPERTY(TQFrameBase* Frame09 READ frame09 WRITE setFrame09)
    Q_PROPERTY(QString FrameName09 READ frameName09 WRITE setFrameName09)
    Q_PROPERTY(TQFrameBase* Frame10 READ frame10 WRITE setFrame10)
    Q_PROPERTY(QString FrameName10 READ frameName10 WRITE setFrameName10)
    Q_PROPERTY(TQFrameBase* Frame11 READ frame11 WRITE setFrame11)
    Q_PROPERTY(QString FrameName11 READ frameName11 WRITE setFrameName11)
    Q_PROPERTY(TQFrameBase* Frame12 READ frame12 WRITE setFrame12)
    Q_PROPERTY(QString FrameName12 READ frameName12 WRITE setFrameName12)
    Q_PROPERTY(TQFrameBase* Frame13 READ frame13 WRITE setFrame13)
    Q_PROPERTY(QString FrameName13 READ frameName13 WRITE setFrameName13)
    Q_PROPERTY(TQFrameBase* Frame14 READ frame14 WRITE setFrame14)
    Q_PROPERTY(QString FrameName14 READ frameName14 WRITE setFrameName14)
    Q_PROPERTY(TQFrameBase* Frame15 READ frame15 WRITE setFrame15)
    Q_PROPERTY(QString FrameName15 READ frameName15 WRITE setFrameName15)
    Q_PROPERTY(TQFrameBase* Frame16 READ frame16 WRITE setFrame16)
    Q_PROPERTY(QString FrameName16 READ frameName16 WRITE setFrameName16)
    Q_PROPERTY(TQFrameBase* Frame17 READ frame17 WRITE setFrame17)
    Q_PROPERTY(QString FrameName17 READ frameName17 WRITE setFrameName17)
public:
    static constexpr int kEntries = 18;

    explicit TQAdmin(QObject* owner = nullptr) : TQFrame(owner) {}

    // Shows a button for every entry that has a step and a caption; without an open session
    // only entry 0 (the start of a session) is offered.
    void DoRun() override;
    // A new session: nothing has been restarted in it yet.
    void Reset() override;

    // Whether the operator may go to entry `index` now: it has a step, and it is entry 0 or
    // a session is open.
    bool EntryAvailable(QBase* host, int index) const;
    // Starts entry `index` in place of the running step (ignored when not available). The
    // one-argument form uses the host the menu was entered with.
    void JumpTo(int index);
    void JumpTo(QBase* host, int index);

    // The step and caption of entry `index`; none and empty outside 0..17.
    TQFrameBase* FrameAt(int index) const;
    QString NameAt(int index) const;
    void setFrameAt(int index, TQFrameBase* frame);
    void setNameAt(int index, const QString& name);
    // Whether the operator jumped to entry `index` since the session opened.
    bool WasRestarted(int index) const;

    // The menu grid: entries 0..8 down the left column, 9..17 down the right one.
    static PercentRect MenuCell(int index);

#define TESSIVOLTA_ADMIN_ENTRY(n, i)                                          \
    TQFrameBase* frame##n() const { return frames_[i]; }                      \
    void setFrame##n(TQFrameBase* v) { frames_[i] = v; }                      \
    QString frameName##n() const { return names_[i]; }                        \
    void setFrameName##n(const QString& v) { names_[i] = v; }
    TESSIVOLTA_ADMIN_ENTRY(00, 0)
    TESSIVOLTA_ADMIN_ENTRY(01, 1)
    TESSIVOLTA_ADMIN_ENTRY(02, 2)
    TESSIVOLTA_ADMIN_ENTRY(03, 3)
    TESSIVOLTA_ADMIN_ENTRY(04, 4)
    TESSIVOLTA_ADMIN_ENTRY(05, 5)
    TESSIVOLTA_ADMIN_ENTRY(06, 6)
    TESSIVOLTA_ADMIN_ENTRY(07, 7)
    TESSIVOLTA_ADMIN_ENTRY(08, 8)
    TESSIVOLTA_ADMIN_ENTRY(09, 9)
    TESSIVOLTA_ADMIN_ENTRY(10, 10)
    TESSIVOLTA_ADMIN_ENTRY(11, 11)
    TESSIVOLTA_ADMIN_ENTRY(12, 12)
    TESSIVOLTA_ADMIN_ENTRY(13, 13)
    TESSIVOLTA_ADMIN_ENTRY(14, 14)
    TESSIVOLTA_ADMIN_ENTRY(15, 15)
    TESSIVOLTA_ADMIN_ENTRY(16, 16)
    TESSIVOLTA_ADMIN_ENTRY(17, 17)
#undef TESSIVOLTA_ADMIN_ENTRY

private:
    QString progressLabel1_ = QStringLiteral("Overall Progress - ");
    QString progressLabel2_ = QStringLiteral(" out of ");
    QString progressLabel3_;
    std::array<QPointer<TQFrameBase>, kEntries> frames_;
    std::array<QString, kEntries> names_;
    std::array<bool, kEntries> restarted_{};
};
