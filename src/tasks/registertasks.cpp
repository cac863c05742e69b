#include "registertasks.h"

#include "choicert/choicert.h"
#include "choicert/choicertdemo.h"
#include "digitspan/vds.h"
#include "digitspan/vdsdemo.h"
#include "digitspan/vdstool.h"
#include "engine/classregistry.h"
#include "sat/sat.h"
#include "sat/satdemo.h"
#include "tapping/fulltappdemo.h"
#include "tapping/tappconsistency.h"
#include "tapping/tappdemo.h"
#include "tapping/tapping.h"
#include "tapping/tapping2.h"
#include "tapping/trivialtappdemo.h"

void registerTaskClasses(ClassRegistry& r) {
    r.add<TQVDS>(QStringLiteral("TQVDS"));
    r.add<TQVDStool>(QStringLiteral("TQVDStool"));
    r.add<TQVDSdemo>(QStringLiteral("TQVDSdemo"));

    // finger tapping
    r.add<TQTrivialTappDemo>(QStringLiteral("TQTrivialTappDemo"));
    r.add<TQTappDemo>(QStringLiteral("TQTappDemo"));
    r.add<TQFullTappDemo>(QStringLiteral("TQFullTappDemo"));
    r.add<TQShortTappDemo>(QStringLiteral("TQShortTappDemo"));
    r.add<TQTapping>(QStringLiteral("TQTapping"));
    r.add<TQTapping2>(QStringLiteral("TQTapping2"));
    r.add<TQTappConsistency>(QStringLiteral("TQTappConsistency"));

    // choice reaction time
    r.add<TQChoiceRTDemo>(QStringLiteral("TQChoiceRTDemo"));
    r.add<TQChoiceRT>(QStringLiteral("TQChoiceRT"));

    // switching of attention
    r.add<TQSATdemo>(QStringLiteral("TQSATdemo"));
    r.add<TQSAT>(QStringLiteral("TQSAT"));
}
