#pragma once
// A host on virtual time with a subject who reads the word buttons and taps one.

#include "support/hostfixture.h"

class ChoiceTest : public HostTest {
protected:
    // Makes a step of class T named `name` with the given properties, ready to start; its
    // hand-over is timed into finishedAt.
    template <class T>
    T* make(const QString& name, const QVariantMap& properties) {
        form();
        host().StartSession();
        T* step = add<T>(name);
        for (auto it = properties.begin(); it != properties.end(); ++it) step->setProperty(it.key().toLatin1(), it.value());
        host().GoToFrame(step, Handler(step, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return step;
    }
    // Taps option k (from 1) of the item on screen.
    void tapOption(int k) { touch(screen().buttons[k - 1].bounds.center()); }
    bool answerable(int k) { return screen().buttons[k - 1].visible && screen().buttons[k - 1].enabled; }
    QString option(int k) { return screen().buttons[k - 1].visible ? screen().buttons[k - 1].caption : QString(); }

    qint64 finishedAt = -1;
};
