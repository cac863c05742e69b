#pragma once
// What both fuzzers share: a Qt application for the whole process, and a bounded headless run
// of a loaded battery (random subject, fixed seed, the demonstration key, a scratch data
// folder), the way `tessivolta --headless` runs one.

#include "battery/loader.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"
#include "host/headlessrun.h"
#include "host/operatorinput.h"
#include "results/demokey.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

inline void startFuzzApplication() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// A scratch folder for the whole process, emptied before each run.
inline QString scratchFolder(const char* name) {
    static QTemporaryDir root;
    const QString path = root.filePath(QString::fromLatin1(name));
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The battery's steps hold timers of the run's scheduler: the form goes before the run does.
inline void runHeadlessBriefly(std::unique_ptr<ControlForm> form, const QString& batteryDir, const QString& dataDir,
                               const InputScript& script, qint64 runForMs) {
    const FileResolver resolver(dataDir, batteryDir);
    HeadlessRun::Options o;
    o.dataDir = dataDir;
    o.resolveFile = [&resolver](const QString& name) { return resolver.resolve(name); };
    o.newFilePath = [&resolver](const QString& name) { return resolver.pathForNewFile(name); };
    o.resultsPublicKey = DemonstrationPublicKeyText;
    o.runForMs = runForMs;
    o.randomSubject = 20261213;
    HeadlessRun run(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
    run.setInput(script);
    OperatorInput operatorInput(run.host(), QStringLiteral("JXD"));
    run.onKey = [&operatorInput](const QString& name) { operatorInput.keyReleased(name); };
    run.host().onHotSpotDoubleClick = [&operatorInput] { operatorInput.hotSpotDoubleClicked(); };
    run.run(form.get());
    form.reset();
}
