#include "versioncontrol.h"

TQFrameBase* TQTestVersionControl::version(int index) const {
    return index >= 0 && index < kVersions ? versions_[size_t(index)].data() : nullptr;
}

void TQTestVersionControl::setVersion(int index, TQFrameBase* frame) {
    if (index >= 0 && index < kVersions) versions_[size_t(index)] = frame;
}

void TQTestVersionControl::Run(QBase* host, bool skipIntro) {
    // A version number outside 0..9 has no form of its own and takes VersionA, like an
    // empty one.
    TQFrameBase* chosen = version(host->GetControlMode());
    if (!chosen) chosen = versions_[0];
    if (!chosen) {
        host->FrameFinished();
        return;
    }
    // No return handler of its own: the form's chain returns to whoever launched this step.
    EnterStep(host, chosen, Handler(), skipIntro);
}
