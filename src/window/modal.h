#pragma once
// Modal dialogs over the full-screen test window.
//
// Qt's own window modality makes a blocked window pass the keyboard focus on to its modal
// dialog whenever it receives it. A kiosk window manager (matchbox, common on touch stations)
// gives the focus back to the full-screen application window each time, and the two then
// trade it for ever: the interface thread spins and the dialog is never drawn. So dialogs
// wait here without Qt's modality, and the input meant for the window behind them (touches,
// clicks, keys) is dropped until they close. The window is not disabled: that would disable
// the dialogs it owns as well.

class QDialog;

// Shows `dialog` over its parent's window, which takes no input meanwhile, and waits until it
// is closed; returns its result, as QDialog::exec() would.
int runModal(QDialog& dialog);
