/*
 * Shows the example sequence, if any, then the keypad for KeypadDuration ms, then finishes; below
 * 1 (the default -1 included) it finishes right after the example.
 */
#include "vdstool.h"

void TQVDStool::DoRun() {
    TQFrame::DoRun();
    if (exampleSequence_.isEmpty())
        exampleShown();
    else
        PresentSequence(exampleSequence_, [this] { exampleShown(); });
}

void TQVDStool::exampleShown() {
    if (keypadDuration_ < 1) {
        Finish();
        return;
    }
    host()->ClearScreen();
    ShowKeypad();
    keypadTimer_.start(host()->scheduler(), keypadDuration_, [this] {
        keypadTimer_.kill();
        Finish();
    });
}

void TQVDStool::Stop() {
    keypadTimer_.kill();
    TQVDSbase::Stop();
}
