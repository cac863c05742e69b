/*
 * Registers each step class of the engine with a ClassRegistry under a name spelled exactly like
 * the class, so a stored battery can create its steps by name. The calls run in one fixed
 * sequence, which the header ties to the order the stored batteries know the classes, so moving or
 * inserting an add call changes that order.
 */
#include "registerengine.h"

#include "admin.h"
#include "classregistry.h"
#include "flowcontrol.h"
#include "frame.h"
#include "infoscreens.h"
#include "versioncontrol.h"
#include "wincontrol.h"

void registerEngineClasses(ClassRegistry& r) {
    r.add<TQVideo>(QStringLiteral("TQVideo"));
    r.add<TQWinControl>(QStringLiteral("TQWinControl"));
    r.add<TQFlash>(QStringLiteral("TQFlash"));
    r.add<TQTransit>(QStringLiteral("TQTransit"));
    r.add<TQInfo>(QStringLiteral("TQInfo"));
    r.add<TQStart>(QStringLiteral("TQStart"));
    r.add<TQFinish>(QStringLiteral("TQFinish"));
    r.add<TQPicture>(QStringLiteral("TQPicture"));
    r.add<TQWebQFrame>(QStringLiteral("TQWebQFrame"));
    r.add<TQURLLabel>(QStringLiteral("TQURLLabel"));
    // The operator menu and the sequencers, in the registry's order (after the test classes).
    r.add<TQAdmin>(QStringLiteral("TQAdmin"));
    r.add<TQTestFlowControl>(QStringLiteral("TQTestFlowControl"));
    r.add<TQTestVersionControl>(QStringLiteral("TQTestVersionControl"));
    r.add<TQFlowControl>(QStringLiteral("TQFlowControl"));
    r.add<TQRepeatFlowControl>(QStringLiteral("TQRepeatFlowControl"));
    r.add<TQMalFlowControl>(QStringLiteral("TQMalFlowControl"));
    r.add<TQDBFlowControl>(QStringLiteral("TQDBFlowControl"));
}
