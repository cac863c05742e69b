#include "registerengine.h"

#include "classregistry.h"
#include "frame.h"
#include "infoscreens.h"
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
}
