#include "registertasks.h"

#include "choice/choice.h"
#include "choice/choicedemo.h"
#include "choice/choiceexample.h"
#include "digitspan/vds.h"
#include "digitspan/vdsdemo.h"
#include "digitspan/vdstool.h"
#include "engine/classregistry.h"
#include "malingering/maldemo.h"
#include "malingering/malingring.h"
#include "matrix/mathscreen.h"
#include "mchoice/mchoice.h"
#include "mchoice/mexample.h"
#include "mchoice/name.h"

void registerTaskClasses(ClassRegistry& r) {
    r.add<TQVDS>(QStringLiteral("TQVDS"));
    r.add<TQVDStool>(QStringLiteral("TQVDStool"));
    r.add<TQVDSdemo>(QStringLiteral("TQVDSdemo"));

    r.add<TQChoiceDemo>(QStringLiteral("TQChoiceDemo"));
    r.add<TQChoiceExample>(QStringLiteral("TQChoiceExample"));
    r.add<TQChoice>(QStringLiteral("TQChoice"));

    r.add<TQMalDemo>(QStringLiteral("TQMalDemo"));
    r.add<TQMalingring>(QStringLiteral("TQMalingring"));

    r.add<TQMChoice>(QStringLiteral("TQMChoice"));
    r.add<TQMExample>(QStringLiteral("TQMExample"));
    r.add<TQName>(QStringLiteral("TQName"));

    r.add<TQMath>(QStringLiteral("TQMath"));
}
