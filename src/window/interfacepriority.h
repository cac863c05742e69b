#pragma once
// The interface thread's claim on the processor. Timers, drawing and the reading of presses
// all run on the interface thread (and Qt's X input reader beside it); when a build, an MP3
// encoder or anything else keeps the cores busy, they wait their turn unless they are in the
// real-time class. Where the system allows it, both threads are put there; threads they start
// later (media, packing) stay in the normal class.

#include <QByteArray>
#include <QString>

namespace InterfacePriority {

// Puts the calling thread, which must be the interface thread, and Qt's X input reader in the
// real-time class; false when the system refuses. `note` gets a line for the session log
// saying what was done or why it was not.
bool raise(QString& note);

// Puts the threads of this process named `name` (as the kernel lists them) in the real-time
// class at `priority`; returns how many.
int raiseThreadsNamed(const QByteArray& name, int priority);

// Puts the interface thread and the X input reader back in the normal class.
void lower();

}  // namespace InterfacePriority
