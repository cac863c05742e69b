#include "registertasks.h"

#include "digitspan/vds.h"
#include "digitspan/vdsdemo.h"
#include "digitspan/vdstool.h"
#include "engine/classregistry.h"
#include "maze/maze.h"
#include "maze/mazedemo.h"
#include "recall/microphonetest.h"
#include "recall/plainrecording.h"
#include "recall/recall.h"
#include "recall/recall2.h"
#include "recall/recall3.h"
#include "recall/recalldemo.h"

void registerTaskClasses(ClassRegistry& r) {
    r.add<TQVDS>(QStringLiteral("TQVDS"));
    r.add<TQVDStool>(QStringLiteral("TQVDStool"));
    r.add<TQVDSdemo>(QStringLiteral("TQVDSdemo"));

    // Spoken answers: word-list learning and recall, the microphone check, fluency.
    r.add<TQMicrophoneTest>(QStringLiteral("TQMicrophoneTest"));
    r.add<TQPlainRecording>(QStringLiteral("TQPlainRecording"));
    r.add<TQRecall>(QStringLiteral("TQRecall"));
    r.add<TQRecall2>(QStringLiteral("TQRecall2"));
    r.add<TQRecall3>(QStringLiteral("TQRecall3"));
    r.add<TQRecallDemo>(QStringLiteral("TQRecallDemo"));

    // The hidden-path maze.
    r.add<TQMazeDemo>(QStringLiteral("TQMazeDemo"));
    r.add<TQMaze>(QStringLiteral("TQMaze"));
}
