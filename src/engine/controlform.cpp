/*
 * Finds a battery's steps by object name among the form's direct children, and resets those steps
 * for a new supervised session.
 */
#include "controlform.h"

#include "frame.h"

ControlForm::ControlForm(const QString& edition, QObject* parent) : QObject(parent), edition_(edition) {
    setObjectName(edition);
}

QObject* ControlForm::component(const QString& name) const {
    // Only direct children are searched, and the first one with the name wins.
    for (QObject* c : children())
        if (c->objectName() == name) return c;
    return nullptr;
}

TQFrameBase* ControlForm::frameNamed(const char* name) const {
    return qobject_cast<TQFrameBase*>(component(QLatin1String(name)));
}

TQFrameBase* ControlForm::WelcomeScreen() const { return frameNamed("WelcomeScreen"); }
TQFrameBase* ControlForm::Administration() const { return frameNamed("Administration"); }
TQFrameBase* ControlForm::Pause() const { return frameNamed("Pause"); }

void ControlForm::ResetFrames(QBase* host) {
    // A non-zero tag means demonstration mode, where no step is reset.
    if (tag_ != 0) return;
    for (QObject* c : children())
        if (auto* f = qobject_cast<TQFrame*>(c)) f->ResetFor(host);
}
