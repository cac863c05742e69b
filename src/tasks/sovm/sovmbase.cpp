/*
 * Hands the letters and this step's timing properties to the window's spot sequence, with the
 * caller's three handlers and touch setting.
 */
#include "sovmbase.h"

void TQSovmBase::StartSequence(const QString& letters, Handler onShown, Handler onInterrupted,
                               Handler onResponseDone, bool ignoreTouches) {
    host()->StartSpotSequence(letters, startUpTime_, blinkTime_, interStimInterval_, delayBeforeResponse_, timeOut_,
                              std::move(onShown), std::move(onInterrupted), std::move(onResponseDone), ignoreTouches);
}
