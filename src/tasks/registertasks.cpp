/*
 * Fills the class registry with each test step class of the battery, one add call per class under
 * a key string, grouped by test family; the includes bring in each family's scored, practice and
 * demonstration classes.
 */
#include "registertasks.h"

#include "choice/choice.h"
#include "choice/choicedemo.h"
#include "choice/choiceexample.h"
#include "choicert/choicert.h"
#include "choicert/choicertdemo.h"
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
#include "sat/sat.h"
#include "sat/satdemo.h"
#include "tapping/fulltappdemo.h"
#include "tapping/tappconsistency.h"
#include "tapping/tappdemo.h"
#include "tapping/tapping.h"
#include "tapping/tapping2.h"
#include "tapping/trivialtappdemo.h"
#include "maze/maze.h"
#include "maze/mazedemo.h"
#include "recall/microphonetest.h"
#include "recall/plainrecording.h"
#include "recall/recall.h"
#include "recall/recall2.h"
#include "recall/recall3.h"
#include "recall/recalldemo.h"
#include "matrix/mathscreen.h"
#include "mchoice/mchoice.h"
#include "mchoice/mexample.h"
#include "mchoice/name.h"

// Each class is added under a string spelled exactly as its class name, and no string is used
// twice; renaming a class without keeping its string changes the key the registry holds for it.
void registerTaskClasses(ClassRegistry& r) {
    r.add<TQVDS>(QStringLiteral("TQVDS"));
    r.add<TQVDStool>(QStringLiteral("TQVDStool"));
    r.add<TQVDSdemo>(QStringLiteral("TQVDSdemo"));

    r.add<TQChoiceDemo>(QStringLiteral("TQChoiceDemo"));
    r.add<TQChoiceExample>(QStringLiteral("TQChoiceExample"));
    r.add<TQChoice>(QStringLiteral("TQChoice"));

    r.add<TQMalDemo>(QStringLiteral("TQMalDemo"));
    r.add<TQMalingring>(QStringLiteral("TQMalingring"));
    // Visual memory span: TQSovm scores sequences (a short list makes it the practice),
    // TQSovmExample is the single verified practice item and TQSovmDemo the narrated
    // demonstration; all three share TQSovmBase.
    r.add<TQSovm>(QStringLiteral("TQSovm"));
    r.add<TQSovmExample>(QStringLiteral("TQSovmExample"));
    r.add<TQSovmDemo>(QStringLiteral("TQSovmDemo"));

    r.add<TQVITdemo>(QStringLiteral("TQVITdemo"));
    r.add<TQVIT>(QStringLiteral("TQVIT"));

    r.add<TQTimeEstimDemo>(QStringLiteral("TQTimeEstimDemo"));
    r.add<TQTimeEstim>(QStringLiteral("TQTimeEstim"));

    r.add<TQWorkMemDemo>(QStringLiteral("TQWorkMemDemo"));
    r.add<TQWorkMemTest>(QStringLiteral("TQWorkMemTest"));
    // finger tapping
    r.add<TQTrivialTappDemo>(QStringLiteral("TQTrivialTappDemo"));
    r.add<TQTappDemo>(QStringLiteral("TQTappDemo"));
    r.add<TQFullTappDemo>(QStringLiteral("TQFullTappDemo"));
    // TQShortTappDemo adds nothing to TQFullTappDemo, so these two keys give the same narrated
    // tapping demonstration.
    r.add<TQShortTappDemo>(QStringLiteral("TQShortTappDemo"));
    r.add<TQTapping>(QStringLiteral("TQTapping"));
    r.add<TQTapping2>(QStringLiteral("TQTapping2"));
    r.add<TQTappConsistency>(QStringLiteral("TQTappConsistency"));

    // choice reaction time
    r.add<TQChoiceRTDemo>(QStringLiteral("TQChoiceRTDemo"));
    r.add<TQChoiceRT>(QStringLiteral("TQChoiceRT"));

    // switching of attention
    r.add<TQSATdemo>(QStringLiteral("TQSATdemo"));
    // Both trail classes lay their circles through TQSATbase; the demonstration's trail ignores
    // touches, while TQSAT scores them.
    r.add<TQSAT>(QStringLiteral("TQSAT"));
    // Spoken answers: word-list learning and recall, the microphone check, fluency.
    r.add<TQMicrophoneTest>(QStringLiteral("TQMicrophoneTest"));
    // Each of these spoken-answer steps that records is meant to reset its file with
    // ClearRecordingFile and start it with RecordInto, which refuses any name that is not a plain
    // file name.
    r.add<TQPlainRecording>(QStringLiteral("TQPlainRecording"));
    r.add<TQRecall>(QStringLiteral("TQRecall"));
    r.add<TQRecall2>(QStringLiteral("TQRecall2"));
    r.add<TQRecall3>(QStringLiteral("TQRecall3"));
    r.add<TQRecallDemo>(QStringLiteral("TQRecallDemo"));

    // The hidden-path maze.
    r.add<TQMazeDemo>(QStringLiteral("TQMazeDemo"));
    r.add<TQMaze>(QStringLiteral("TQMaze"));

    r.add<TQMChoice>(QStringLiteral("TQMChoice"));
    r.add<TQMExample>(QStringLiteral("TQMExample"));
    r.add<TQName>(QStringLiteral("TQName"));

    // TQMath is declared in the matrix family's mathscreen header; like every other key, its
    // string follows the class name, not the header's.
    r.add<TQMath>(QStringLiteral("TQMath"));
}
