/*
 * Runs a dialog in a local event loop without Qt's window modality, while an application-wide
 * event filter drops pointer, touch, wheel and key events aimed at widgets of the window behind
 * it.
 */
#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace {

// Drops what the subject or operator does to one window (and the widgets in it).
class InputBlock : public QObject {
public:
    explicit InputBlock(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputBlock() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* target, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            auto* w = qobject_cast<QWidget*>(target);
            // Only input whose target lies in the blocked window is swallowed; the dialog is a
            // window of its own, so its input passes, and with no window behind (or once it is
            // gone) nothing is dropped.
            return w && window_ && w->window() == window_;
        }
        default: return false;
        }
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

int runModal(QDialog& dialog) {
    QWidget* behind = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const InputBlock block(behind);
    dialog.setWindowModality(Qt::NonModal);
    // Reset so that a dialog that never becomes visible returns 0 rather than a result left from
    // an earlier run.
    dialog.setResult(0);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
    return dialog.result();
}
