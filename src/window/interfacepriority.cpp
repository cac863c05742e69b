#include "interfacepriority.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/types.h>
#endif

namespace {

// A low real-time priority: ahead of all normal work, behind the kernel's own threads.
constexpr int kPriority = 10;

#ifdef Q_OS_LINUX
// The threads of this process with a given name; the kernel keeps the name for each thread.
QList<pid_t> threadsNamed(const QByteArray& name) {
    QList<pid_t> ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) ids << pid_t(tid.toInt());
    }
    return ids;
}

// Qt names its X input reader after its class.
QList<pid_t> inputReaderThreads() { return threadsNamed("QXcbEventQueue"); }

bool setClass(pid_t tid, bool realtime, int priority = kPriority) {
    sched_param p{};
    p.sched_priority = realtime ? priority : 0;
    // Reset on fork: threads these start later do not inherit the real-time class.
    const int policy = realtime ? (SCHED_FIFO | SCHED_RESET_ON_FORK) : SCHED_OTHER;
    return sched_setscheduler(tid, policy, &p) == 0;
}
#endif

}  // namespace

namespace InterfacePriority {

bool raise(QString& note) {
#ifdef Q_OS_LINUX
    if (!setClass(0, true)) {
        note = QStringLiteral("Interface thread: real-time scheduling refused (%1); timing may suffer while "
                              "other work keeps the processor busy")
                   .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    int readers = 0;
    for (pid_t tid : inputReaderThreads()) readers += setClass(tid, true) ? 1 : 0;
    note = QStringLiteral("Interface thread: real-time scheduling (FIFO %1)%2")
               .arg(kPriority)
               .arg(readers ? QStringLiteral(", with the X input reader") : QString());
    return true;
#else
    note = QStringLiteral("Interface thread: real-time scheduling is not available on this system");
    return false;
#endif
}

int raiseThreadsNamed(const QByteArray& name, int priority) {
    int raised = 0;
#ifdef Q_OS_LINUX
    for (pid_t tid : threadsNamed(name)) raised += setClass(tid, true, priority) ? 1 : 0;
#endif
    return raised;
}

void lower() {
#ifdef Q_OS_LINUX
    setClass(0, false);
    for (pid_t tid : inputReaderThreads()) setClass(tid, false);
#endif
}

}  // namespace InterfacePriority
