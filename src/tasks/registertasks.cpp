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
#include "sovm/sovm.h"
#include "sovm/sovmdemo.h"
#include "sovm/sovmexample.h"
#include "timeestim/timeestim.h"
#include "timeestim/timeestimdemo.h"
#include "vit/vit.h"
#include "vit/vitdemo.h"
#include "workmem/workmemdemo.h"
#include "workmem/workmemtest.h"

void registerTaskClasses(ClassRegistry& r) {
    r.add<TQVDS>(QStringLiteral("TQVDS"));
    r.add<TQVDStool>(QStringLiteral("TQVDStool"));
    r.add<TQVDSdemo>(QStringLiteral("TQVDSdemo"));

    r.add<TQChoiceDemo>(QStringLiteral("TQChoiceDemo"));
    r.add<TQChoiceExample>(QStringLiteral("TQChoiceExample"));
    r.add<TQChoice>(QStringLiteral("TQChoice"));

    r.add<TQMalDemo>(QStringLiteral("TQMalDemo"));
    r.add<TQMalingring>(QStringLiteral("TQMalingring"));
    r.add<TQSovm>(QStringLiteral("TQSovm"));
    r.add<TQSovmExample>(QStringLiteral("TQSovmExample"));
    r.add<TQSovmDemo>(QStringLiteral("TQSovmDemo"));

    r.add<TQVITdemo>(QStringLiteral("TQVITdemo"));
    r.add<TQVIT>(QStringLiteral("TQVIT"));

    r.add<TQTimeEstimDemo>(QStringLiteral("TQTimeEstimDemo"));
    r.add<TQTimeEstim>(QStringLiteral("TQTimeEstim"));

    r.add<TQWorkMemDemo>(QStringLiteral("TQWorkMemDemo"));
    r.add<TQWorkMemTest>(QStringLiteral("TQWorkMemTest"));
}
