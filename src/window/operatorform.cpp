/*
 * Makes an operator dialog touch-friendly with a style sheet built around kTouchTarget, and places
 * it in the middle of its parent's window or of the primary screen.
 */
#include "operatorform.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace operatorform {

void fitForFingers(QDialog& dialog) {
    // A style sheet reaches every control of the form, the drop-down lists' items included.
    dialog.setStyleSheet(QStringLiteral("QPushButton, QLineEdit, QComboBox { min-height: %1px; font-size: 20px; }"
                                        "QPushButton { min-width: %1px; padding: 0 12px; }"
                                        "QComboBox QAbstractItemView::item { min-height: %1px; }"
                                        "QLabel, QGroupBox { font-size: 18px; }")
                             .arg(kTouchTarget));
}

void centre(QDialog& dialog) {
    // A dialog never resized is laid out first, so rect() below holds its real size; one given a
    // size keeps it.
    if (!dialog.testAttribute(Qt::WA_Resized)) dialog.adjustSize();
    QRect area;
    if (QWidget* parent = dialog.parentWidget())
        area = parent->window()->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no parent and no screen the area stays invalid, and the dialog is left where it is.
    if (area.isValid()) dialog.move(area.center() - dialog.rect().center());
}

}  // namespace operatorform
