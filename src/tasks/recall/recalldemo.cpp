#include "recalldemo.h"

void TQRecallDemo::DoRun() {
    // The base step plays SoundFile once and its end (SoundDone) ends this step; starting it
    // a second time here would only restart the same narration.
    TQFrame::DoRun();
    host()->SetMemo(text_.join(QStringLiteral("\\n")), 50);
    if (soundFile().isEmpty()) Finish();
}
