// The station program: loads a battery edition and runs it in the full-screen test window,
// or headless on the screen model in virtual time (see --help).

#include "battery/loader.h"
#include "engine/qtscheduler.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"
#include "host/headlessrun.h"
#include "host/operatorinput.h"
#include "host/stationsettings.h"
#include "options.h"
#include "window/interfacepriority.h"
#include "window/qtdialogs.h"
#include "window/qtmedia.h"
#include "window/qtplatform.h"
#include "window/screenpainter.h"
#include "window/testwindow.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// A line sink for --log and --results: standard output, a file, or nothing.
class LineSink {
public:
    bool open(const QString& target, QString& error) {
        if (target.isEmpty()) return true;
        if (target == QLatin1String("-")) {
            file_.open(stdout, QIODevice::WriteOnly);
        } else {
            file_.setFileName(target);
            if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
                error = QStringLiteral("%1 cannot be written: %2").arg(target, file_.errorString());
                return false;
            }
        }
        active_ = true;
        return true;
    }
    void write(const QString& line) {
        if (!active_) return;
        file_.write(line.toUtf8());
        file_.write("\n");
        file_.flush();
    }

private:
    QFile file_;
    bool active_ = false;
};

void complain(const QString& text) {
    QTextStream(stderr) << "tessivolta: " << text << Qt::endl;
}

QString defaultBatteryDir() {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("battery"));
    if (QFileInfo(beside).isDir()) return beside;
    return QStringLiteral("battery");
}

// The battery's steps hold timers of the run's scheduler: they go before it does.
int runHeadless(const Options& o, std::unique_ptr<ControlForm> form, const FileResolver& resolver,
                const StationSettings& settings) {
    HeadlessRun::Options ho;
    ho.size = o.size;
    ho.dataDir = o.dataDir;
    ho.resolveFile = [&resolver](const QString& name) { return resolver.resolve(name); };
    ho.newFilePath = [&resolver](const QString& name) { return resolver.pathForNewFile(name); };
    ho.resultsPublicKey = settings.publicKey.toLatin1();
    ho.runForMs = o.runForMs;
    ho.randomSubject = o.randomSubject;
    ho.screenshots = o.screenshots;
    ho.render = [](const ScreenModel& m) { return renderScreen(m); };

    InputScript script;
    if (!o.inputFile.isEmpty()) {
        QFile f(o.inputFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            complain(QStringLiteral("the input script %1 cannot be read: %2").arg(o.inputFile, f.errorString()));
            return 2;
        }
        QString error;
        if (!script.parse(QString::fromUtf8(f.readAll()), error)) {
            complain(QStringLiteral("%1: %2").arg(o.inputFile, error));
            return 2;
        }
    }
    LineSink log, results;
    QString error;
    if (!log.open(o.logTarget, error) || !results.open(o.resultsTarget, error)) {
        complain(error);
        return 2;
    }
    HeadlessRun run(ho, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
    run.setInput(script);
    run.host().sessionLog().onLine = [&log](const QString& line) { log.write(line); };
    run.host().onResult = [&results](const QString& line) { results.write(line); };
    run.dialogs().onNote = [](const QString& note) { complain(note); };
    OperatorInput operatorInput(run.host(), settings.operatorPassword);
    run.onKey = [&operatorInput](const QString& name) {
        if (!operatorInput.keyReleased(name)) complain(QStringLiteral("the input script names no key \"%1\"").arg(name));
    };
    run.host().onHotSpotDoubleClick = [&operatorInput] { operatorInput.hotSpotDoubleClicked(); };
    const HeadlessRun::Outcome outcome = run.run(form.get());
    form.reset();
    for (const QString& p : run.problems) complain(p);
    switch (outcome) {
    case HeadlessRun::Outcome::Ended: return run.exitStatus().value_or(0);
    case HeadlessRun::Outcome::TimeUp: return 0;
    case HeadlessRun::Outcome::Waiting:
        complain(QStringLiteral("the battery is waiting for a response at %1 ms of virtual time and nothing is left to "
                                "happen (give --run-for, more input, or --subject random)")
                     .arg(run.scheduler().nowMs()));
        return 3;
    }
    return 0;
}

int runWindow(const Options& o, std::unique_ptr<ControlForm> form, const FileResolver& resolver,
              const StationSettings& settings) {
    QtScheduler scheduler;
    QtDialogs dialogs;
    QtPlatform platform({settings.powerOffCommand, settings.calibrationCommand});
    auto media = std::make_unique<QtMedia>(nullptr);
    MulBase::Services s;
    s.scheduler = &scheduler;
    s.media = media.get();
    s.dialogs = &dialogs;
    s.platform = &platform;
    s.resolveFile = [&resolver](const QString& name) { return resolver.resolve(name); };
    s.newFilePath = [&resolver](const QString& name) { return resolver.pathForNewFile(name); };
    s.dataDir = o.dataDir;
    if (!settings.publicKey.isEmpty()) s.resultsPublicKey = settings.publicKey.toLatin1();
    MulBase host(s);
    host.setControlForm(form.get());
    auto* window = new TMulChoice(host);
    dialogs.setParent(window);
    dialogs.setPictureFile([&resolver](const QString& name) { return resolver.resolve(name); });
    media->setVideoParent(window);
    platform.setWindow(window);
    platform.onNote = [&host](const QString& note) { host.Log(note); };
    OperatorInput operatorInput(host, settings.operatorPassword);
    window->onKeyReleased = [&operatorInput](QKeyEvent* e) {
        if (!e->isAutoRepeat()) operatorInput.keyReleased(e->key(), e->modifiers());
    };
    operatorInput.hideWindow = [window] { window->hide(); };
    host.onHotSpotDoubleClick = [&operatorInput] { operatorInput.hotSpotDoubleClicked(); };
    QString priorityNote;
    InterfacePriority::raise(priorityNote);
    host.Log(priorityNote);
    window->present(o.windowed);
    for (const auto& [ms, file] : o.screenshots) {
        QTimer::singleShot(int(ms), Qt::PreciseTimer, window, [file = file] {
            // The real screen, as the subject sees it.
            QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen || !screen->grabWindow(0).save(file, "PNG"))
                complain(QStringLiteral("the screenshot %1 could not be written").arg(file));
        });
    }
    if (o.runForMs) QTimer::singleShot(int(*o.runForMs), Qt::PreciseTimer, window, [] { QApplication::exit(0); });
    const int status = QApplication::exec();
    form.reset();
    delete window;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Options o;
    QString error;
    if (!o.parse(args, error)) {
        if (!error.isEmpty()) complain(error);
        QTextStream(stderr) << Options::usage();
        return 2;
    }
    if (o.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivolta"));
    installFontSubstitutes();

    if (o.batteryDir.isEmpty()) o.batteryDir = defaultBatteryDir();
    if (!QDir().mkpath(o.dataDir)) {
        complain(QStringLiteral("the data folder %1 cannot be created").arg(o.dataDir));
        return 2;
    }
    const QString config = o.configFile.isEmpty() ? QDir(o.dataDir).filePath(QStringLiteral("station.ini")) : o.configFile;
    if (!o.configFile.isEmpty() && !QFileInfo::exists(config)) {
        complain(QStringLiteral("the station settings %1 do not exist").arg(config));
        return 2;
    }
    const StationSettings settings = StationSettings::load(config, error);
    if (!error.isEmpty()) {
        complain(error);
        return 2;
    }

    LoadError loadError;
    QString edition = o.edition;
    if (edition.isEmpty()) edition = BatteryLoader::defaultEdition(o.batteryDir, loadError);
    if (edition.isEmpty()) {
        complain(loadError.toString());
        return 2;
    }
    BatteryLoader loader(batteryClasses());
    std::unique_ptr<ControlForm> form = loader.load(o.batteryDir, edition, loadError);
    if (!form) {
        complain(loadError.toString());
        return 2;
    }
    const FileResolver resolver(o.dataDir, o.batteryDir);
    return o.headless ? runHeadless(o, std::move(form), resolver, settings) : runWindow(o, std::move(form), resolver, settings);
}
