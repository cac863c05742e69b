#pragma once
// The dialog the station is waiting on. Dialogs over the test window are not modal in Qt's
// sense (see window/modal.h), so it is found among the visible top-level windows.

#include <QApplication>
#include <QDialog>

inline QDialog* shownDialog() {
    QDialog* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) found = d;
    return found;
}
