#include "editionwalk.h"

#include "battery/loader.h"
#include "engine/controlform.h"
#include "engine/frame.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"
#include "host/headlessrun.h"
#include "results/resultskey.h"

#include <QElapsedTimer>
#include <QMetaProperty>
#include <algorithm>
#include <QTemporaryDir>
#include <deque>

namespace legibility {

namespace {

constexpr int kLookEveryMs = 100;
// A walk that has entered no new step for this long goes to the steps it has left.
constexpr qint64 kQuietMs = 120000;
// The natural walk gives way to the steps left after this long at most.
constexpr qint64 kNaturalWalkMs = 3600000;
// How long each step gone to is watched (its chain carries on meanwhile).
constexpr qint64 kStayMs = 30000;

// Every step reachable through the battery's references (next steps, parts of sequences,
// messages' transitions, menu entries), from the welcome screen and the operator's menus.
QStringList reachableSteps(const ControlForm& form) {
    QStringList steps;
    QSet<const QObject*> seen;
    std::deque<const QObject*> todo;
    for (const QObject* start : {static_cast<const QObject*>(form.WelcomeScreen()), static_cast<const QObject*>(form.Administration()),
                                 static_cast<const QObject*>(form.Pause())})
        if (start) todo.push_back(start);
    while (!todo.empty()) {
        const QObject* o = todo.front();
        todo.pop_front();
        if (seen.contains(o)) continue;
        seen.insert(o);
        if (qobject_cast<const TQFrameBase*>(o)) steps << o->objectName();
        const QMetaObject* meta = o->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!(p.metaType().flags() & QMetaType::PointerToQObject)) continue;
            if (const QObject* next = p.read(o).value<QObject*>()) todo.push_back(next);
        }
    }
    return steps;
}

QString stepName(const MulBase& host) { return host.currentFrame() ? host.currentFrame()->Name() : QString(); }

}  // namespace

Walk walkEdition(const QString& batteryDir, const QString& edition, QSize windowSize) {
    Walk walk;
    BatteryLoader loader(batteryClasses());
    LoadError error;
    std::unique_ptr<ControlForm> form = loader.load(batteryDir, edition, error);
    if (!form) {
        walk.problem = error.toString();
        return walk;
    }
    walk.reachable = reachableSteps(*form);

    QTemporaryDir data;
    const QString dataDir = data.path();
    HeadlessRun::Options o;
    o.size = windowSize;
    o.dataDir = dataDir;
    o.resolveFile = [=](const QString& name) { return FileResolver(dataDir, batteryDir).resolve(name); };
    o.newFilePath = [=](const QString& name) { return FileResolver(dataDir, batteryDir).pathForNewFile(name); };
    o.resultsPublicKey = resultsKeyFromSetting(QStringLiteral("demo")).value();
    o.randomSubject = 26;
    {
        std::unique_ptr<HeadlessRun> run = std::make_unique<HeadlessRun>(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
        // The demonstration station's dialog starts its tour each time it asks. A supervised
        // edition's session dialog opens a session each time; from the second session on, the
        // question whether to save the one before comes first and is answered no.
        InputScript script;
        QString parseError;
        const bool station = form->component(QStringLiteral("WinControl")) != nullptr;
        QStringList answers;
        for (int i = 0; i < 40; ++i) {
            if (station) {
                answers << QStringLiteral("dialog TQuorvatOnlyForm 1");
                continue;
            }
            if (i > 0) answers << QStringLiteral("message no");
            answers << QStringLiteral("dialog TIniForm ok edSubject=L%1 lbVersion=1").arg(i);
        }
        script.parse(answers.join(QLatin1Char('\n')), parseError);
        run->setInput(script);
        MulBase& host = run->host();
        host.sessionLog().onLine = [&walk](const QString& line) {
            static const QString kEntered = QStringLiteral("Go to frame: \"");
            const qsizetype at = line.indexOf(kEntered);
            if (at >= 0) walk.entered.insert(line.mid(at + kEntered.size()).section(QLatin1Char('"'), 0, 0));
        };

        QSet<QString> looked;
        qint64 lastNewStepAt = 0, lastJumpAt = -1;
        qsizetype stepsKnown = 0;
        VirtualScheduler& clock = run->scheduler();
        HeadlessRun* r = run.get();
        clock.start(kLookEveryMs, [&, r] {
            const QString step = stepName(host);
            if (!step.isEmpty()) walk.entered.insert(step);
            const QString signature = step + QLatin1Char('#') + screenSignature(host.model());
            if (!looked.contains(signature)) {
                looked.insert(signature);
                QElapsedTimer inspecting;
                inspecting.start();
                walk.screens.push_back({step, inspectScreen(host.model())});
                walk.inspectMs += inspecting.elapsed();
                // LEGIBILITY_SHOTS=DIR keeps a picture of every screen with a violation.
                static const QString shots = qEnvironmentVariable("LEGIBILITY_SHOTS");
                const auto& found = walk.screens.back().findings;
                if (!shots.isEmpty() && std::any_of(found.begin(), found.end(), [](const Finding& f) { return !f.ok; }))
                    renderScreen(host.model()).save(QStringLiteral("%1/%2-%3x%4-%5-%6.png")
                                                         .arg(shots, edition)
                                                         .arg(windowSize.width())
                                                         .arg(windowSize.height())
                                                         .arg(step)
                                                         .arg(walk.screens.size()));
            }
            const qint64 now = clock.nowMs();
            if (walk.entered.size() != stepsKnown) stepsKnown = walk.entered.size(), lastNewStepAt = now;
            const bool goOn = lastJumpAt >= 0 ? now - lastJumpAt >= kStayMs : (now - lastNewStepAt >= kQuietMs || now >= kNaturalWalkMs);
            if (!goOn) return;
            QString next;
            for (const QString& s : walk.reachable)
                if (!walk.entered.contains(s)) {
                    next = s;
                    break;
                }
            if (next.isEmpty()) {
                r->platform().exitStatus = 0;  // every step seen: the walk is over
                return;
            }
            lastJumpAt = now;
            host.StopRunningStep();
            host.StartFrame(qobject_cast<TQFrameBase*>(form->component(next)));
            walk.entered.insert(next);
        }, true);
        QElapsedTimer walking;
        walking.start();
        run->run(form.get());
        walk.walkMs = walking.elapsed();
        // The steps hold timers of the run's clock: they go first.
        form.reset();
    }
    return walk;
}

}  // namespace legibility
