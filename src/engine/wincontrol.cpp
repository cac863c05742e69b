/*
 * Drives the start-up navigation as a loop over the state in nextWindow_. Each pass asks one
 * dialog, then either finishes the step with the chosen next frame or switches state and goes
 * round again. The state is set before finishing, so the next run carries on from the following
 * dialog. DoRun swaps in the step's background and Stop restores the saved one.
 */
#include "wincontrol.h"

#include "dialogs.h"
#include "platform.h"

int TQWinControl::ask(const QString& form) {
    if (form.isEmpty()) return modal::Cancel;
    QMap<QString, QString> fields;
    return host()->dialogs().showForm(form, fields);
}

void TQWinControl::finishWith(TQFrame* next) {
    setNextFrame(next);
    Finish();
}

void TQWinControl::DoRun() {
    TQFrame::DoRun();
    saved_ = host()->GetBackground();
    host()->SetBackground(background_);
    // A break only leaves the switch, so a new state is handled at once; cancelling the start
    // dialog goes straight to the exit page.
    for (;;) {
        switch (nextWindow_) {
        case inStart:
            if (ask(Start) == modal::Ok) {
                nextWindow_ = inDemo;
                finishWith(startVideo_);
                return;
            }
            nextWindow_ = inExit;
            break;
        case inDemo:
            switch (ask(Demo)) {
            // Result 4 goes back to the start dialog; 5 and 8 finish without changing the state,
            // so the chooser is asked again on the next run.
            case 4: nextWindow_ = inStart; break;
            case 5: finishWith(webVideo_); return;
            case 8: finishWith(testVideo_); return;
            default: nextWindow_ = inExit; break;
            }
            break;
        case inExit:
            if (showExitPage_) ask(Exit);
            host()->platform().exitProgram(0);
            return;
        case inNextFrame:
            Finish();
            return;
        case inPsychOnly:
            if (ask(Korvandi) == modal::Ok) {
                nextWindow_ = inPsychEnd;
                finishWith(psychOnlyVideo_);
                return;
            }
            nextWindow_ = inExit;
            break;
        case inPsychEnd:
            nextWindow_ = inPsychOnly;
            finishWith(psychEnd_);
            return;
        default:
            host()->dialogs().message(QStringLiteral("Unknown target in Controlflow, bye !"), QString(),
                                      MessageIcon::None, MessageButtons::Ok);
            host()->platform().exitProgram(0);
            return;
        }
    }
}

void TQWinControl::Stop() {
    if (host()) host()->SetBackground(saved_);
    TQFrame::Stop();
}
