// A data folder that holds a year of sessions: opening a session and the lateness of timed
// steps with 0, 3,000 and 20,000 files in the data folder, each row beside the empty
// folder's as a ratio.
//
// Opening: the base battery's supervised session (its recording steps reset every recording
// file) opened and ended again and again, timed from the initial form's answer to the open
// session. Lateness: one-shot QtScheduler timers of 1..50 ms in the real event loop, whose
// handlers do what entering a step does with files: resolve two battery sounds through the
// data folder and look for a recording there; every 25th also writes a file into the data
// folder, as a recording does.
//
//   bench_sessionfolder [--battery DIR] [--opens N] [--timers N]

#include "battery/loader.h"
#include "benchsupport.h"
#include "engine/controlform.h"
#include "engine/qtscheduler.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"
#include "host/headlessrun.h"
#include "results/demokey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <random>

namespace {

// `count` small files named like a year of kept results, logs and journals.
void fill(const QString& dir, int count) {
    const char* kinds[] = {"results-S%1-1.pmtxt", "testlog-S%1-1.txt", "journal-S%1-1-20260105-090000.pmj"};
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(kinds[i % 3]).arg(i, 5, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly)) f.write("x");
    }
}

std::vector<double> sessionOpenings(const QString& dataDir, const QString& battery, int opens) {
    const FileResolver resolver(dataDir, battery);
    HeadlessRun::Options o;
    o.dataDir = dataDir;
    o.resultsPublicKey = DemonstrationPublicKeyText;
    o.resolveFile = [&resolver](const QString& name) { return resolver.resolve(name); };
    o.newFilePath = [&resolver](const QString& name) { return resolver.pathForNewFile(name); };
    HeadlessRun run(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
    LoadError error;
    std::unique_ptr<ControlForm> form = BatteryLoader(batteryClasses()).load(battery, QStringLiteral("TControlFormBase"), error);
    if (!form) {
        bench::print(QStringLiteral("the battery does not load: %1").arg(error.toString()));
        return {};
    }
    run.host().setControlForm(form.get());
    std::vector<double> ms;
    for (int i = 0; i < opens; ++i) {
        if (i > 0) run.dialogs().queue({QString(), modal::None, MessageAnswer::No, {}});
        run.dialogs().queue({QStringLiteral("TIniForm"), modal::Ok, MessageAnswer::Cancel,
                             {{QStringLiteral("edSubject"), QStringLiteral("B%1").arg(i)}, {QStringLiteral("lbVersion"), QStringLiteral("1")}}});
        QElapsedTimer t;
        t.start();
        if (!run.host().StartSession()) break;
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        run.host().SetResultSection(QStringLiteral("A"));
        run.host().WriteResult(QStringLiteral("x"), QStringLiteral("1"));
        run.host().EndSession();
    }
    run.host().setControlForm(nullptr);
    return ms;
}

std::vector<double> lateness(const QString& dataDir, const QString& battery, int count) {
    const FileResolver resolver(dataDir, battery);
    QtScheduler s;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> interval(1, 50);
    std::vector<double> lateUs;
    QEventLoop loop;
    int started = 0;
    std::function<void()> next = [&] {
        if (started >= count) return;
        ++started;
        const int ms = interval(random);
        const qint64 due = s.now() + qint64(ms) * 1000;
        s.start(
            ms,
            [&, due] {
                lateUs.push_back(double(s.now() - due));
                resolver.resolve(QStringLiteral("Sounds\\Beep.wav"));
                resolver.resolve(QStringLiteral("Sounds\\Wait.wav"));
                resolver.find(QStringLiteral("RecBAND.wav"));
                if (lateUs.size() % 25 == 0) {
                    QFile f(resolver.pathForNewFile(QStringLiteral("rec%1.wav").arg(lateUs.size() % 7 + 1)));
                    if (f.open(QIODevice::WriteOnly)) f.write("RIFF");
                }
                if (int(lateUs.size()) == count) loop.quit();
                next();
            },
            false);
    };
    for (int i = 0; i < 4; ++i) next();
    loop.exec();
    return lateUs;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString battery = qEnvironmentVariable("TESSIVOLTA_BATTERY_DIR", QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"));
    int opens = 6, timers = 1500;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--battery") && i + 1 < args.size())
            battery = args[++i];
        else if (args[i] == QLatin1String("--opens") && i + 1 < args.size())
            opens = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--timers") && i + 1 < args.size())
            timers = qMax(1, args[++i].toInt());
        else {
            bench::print(QStringLiteral("usage: bench_sessionfolder [--battery DIR] [--opens N] [--timers N]"));
            return 2;
        }
    }
    if (!QFileInfo::exists(QDir(battery).filePath(QStringLiteral("Sounds/Empty.wav")))) {
        bench::print(QStringLiteral("Data folder size: skipped, the battery folder \"%1\" has no sounds (./do setup)").arg(battery));
        return 0;
    }
    bench::print(QStringLiteral("Data folder size: session opening (ms) and timer lateness (us) with N files in the data folder"));
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8")
                     .arg(QStringLiteral("files"), 6)
                     .arg(QStringLiteral("open p50"), 9)
                     .arg(QStringLiteral("open max"), 9)
                     .arg(QStringLiteral("x empty"), 8)
                     .arg(QStringLiteral("late p50"), 9)
                     .arg(QStringLiteral("late p99"), 9)
                     .arg(QStringLiteral("x empty"), 8)
                     .arg(QStringLiteral("machine")));
    double emptyOpen = 0, emptyLate = 0;
    for (const int files : {0, 3000, 20000}) {
        QTemporaryDir data;
        fill(data.path(), files);
        bench::MachineCheck check;
        check.start();
        const bench::Summary open = bench::Summary::of(sessionOpenings(data.path(), battery, opens));
        const bench::Summary late = bench::Summary::of(lateness(data.path(), battery, timers));
        check.stop();
        if (files == 0) {
            emptyOpen = open.p50;
            emptyLate = late.p99;
        }
        bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8")
                         .arg(files, 6)
                         .arg(open.p50, 9, 'f', 1)
                         .arg(open.max, 9, 'f', 1)
                         .arg(emptyOpen > 0 ? open.p50 / emptyOpen : 0.0, 8, 'f', 2)
                         .arg(late.p50, 9, 'f', 0)
                         .arg(late.p99, 9, 'f', 0)
                         .arg(emptyLate > 0 ? late.p99 / emptyLate : 0.0, 8, 'f', 2)
                         .arg(check.text()));
    }
    return 0;
}
