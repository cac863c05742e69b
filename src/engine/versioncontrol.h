#pragma once
// TQTestVersionControl stands in front of the parallel forms of a scored test and runs the
// form chosen for the session (the session's version number, 0 for VersionA ... 9 for
// VersionJ) in its own place; a form that is not set falls back to VersionA.

#include "frame.h"

#include <QPointer>
#include <array>

class TQTestVersionControl : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(TQFrameBase* VersionA READ versionA WRITE setVersionA)
    Q_PROPERTY(TQFrameBase* VersionB READ versionB WRITE setVersionB)
    Q_PROPERTY(TQFrameBase* VersionC READ versionC WRITE setVersionC)
    Q_PROPERTY(TQFrameBase* VersionD READ versionD WRITE setVersionD)
    Q_PROPERTY(TQFrameBase* VersionE READ versionE WRITE setVersionE)
    Q_PROPERTY(TQFrameBase* VersionF READ versionF WRITE setVersionF)
    Q_PROPERTY(TQFrameBase* VersionG READ versionG WRITE setVersionG)
    Q_PROPERTY(TQFrameBase* VersionH READ versionH WRITE setVersionH)
    Q_PROPERTY(TQFrameBase* VersionI READ versionI WRITE setVersionI)
    Q_PROPERTY(TQFrameBase* VersionJ READ versionJ WRITE setVersionJ)
public:
    static constexpr int kVersions = 10;

    explicit TQTestVersionControl(QObject* owner = nullptr) : TQFrameBase(owner) {}

    void Run(QBase* host, bool skipIntro) override;
    // The chosen form is the current step while it runs and receives an abort itself.
    void Stop() override {}

    // The form of version `index` (0 = VersionA), none outside 0..9.
    TQFrameBase* version(int index) const;
    void setVersion(int index, TQFrameBase* frame);

#define TESSIVOLTA_VERSION_ACCESSORS(Letter, index)                          \
    TQFrameBase* version##Letter() const { return versions_[index]; }        \
    void setVersion##Letter(TQFrameBase* v) { versions_[index] = v; }
    TESSIVOLTA_VERSION_ACCESSORS(A, 0)
    TESSIVOLTA_VERSION_ACCESSORS(B, 1)
    TESSIVOLTA_VERSION_ACCESSORS(C, 2)
    TESSIVOLTA_VERSION_ACCESSORS(D, 3)
    TESSIVOLTA_VERSION_ACCESSORS(E, 4)
    TESSIVOLTA_VERSION_ACCESSORS(F, 5)
    TESSIVOLTA_VERSION_ACCESSORS(G, 6)
    TESSIVOLTA_VERSION_ACCESSORS(H, 7)
    TESSIVOLTA_VERSION_ACCESSORS(I, 8)
    TESSIVOLTA_VERSION_ACCESSORS(J, 9)
#undef TESSIVOLTA_VERSION_ACCESSORS

private:
    std::array<QPointer<TQFrameBase>, kVersions> versions_;
};
