// The station program: loads a battery edition and runs it in the full-screen test window,
// or headless on the screen model in virtual time (see --help).

#include "battery/loader.h"
#include "controllink/controlserver.h"
#include "engine/qtscheduler.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"
#include "host/headlessrun.h"
#include "host/operatorinput.h"
#include "host/stationsettings.h"
#include "options.h"
#include "questionnaireview.h"
#include "stationuploads.h"
#include "engine/infoscreens.h"
#include "results/resultskey.h"
#include "results/package.h"
#include "results/mp3encoder.h"
#include "results/privacy.h"
#include "results/upload.h"
#include "window/backgroundwork.h"
#include "window/sessionforms.h"
#include "window/audiostream.h"
#include "window/interfacepriority.h"
#include "window/qtdialogs.h"
#include "window/qtmedia.h"
#include "window/qtplatform.h"
#include "window/screenpainter.h"
#include "window/testwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QDir>
#include <QHostAddress>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextStream>
#include <csignal>
#include <unistd.h>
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
            if (!privacy::openForWriting(file_, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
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

// Said once at start, in the log and to the operator: standard error for a headless run, a
// message in the window.
void reportAtStart(MulBase& host, const QStringList& notices, bool headless) {
    for (const QString& notice : notices) {
        host.Log(notice);
        if (headless)
            complain(notice);
        else
            host.dialogs().message(notice, QStringLiteral("Warning"), MessageIcon::Warning, MessageButtons::Ok);
    }
}

// The battery beside the program (a build), or where the package installs it next to the
// program's folder (/usr/bin -> /usr/share/tessivolta/battery), else "battery" here.
QString defaultBatteryDir() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {programDir.filePath(QStringLiteral("battery")),
                                     programDir.filePath(QStringLiteral("../share/tessivolta/battery"))})
        if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
    return QStringLiteral("battery");
}

// Makes the package of the station's last session in the data folder, as the control
// computer fetches it; `around` runs the work (behind the wait window in the real window).
ControlServer::MakePackage packageMaker(const QString& dataDir, std::function<void(std::function<void()>)> around = nullptr) {
    return [dataDir, around](const QString& fileName) -> ErrorOr<QString> {
        ErrorOr<QString> made = ErrorOr<QString>::failure(QStringLiteral("The package was not made."));
        auto work = [&] { made = package::makeSessionPackage(dataDir, fileName); };
        if (around)
            around(work);
        else
            work();
        return made;
    };
}

// The control link, when the station settings ask for it. A link that cannot listen is
// reported (never with its secret) and the station runs on without it: in the session log,
// and on standard error unless the log itself goes to standard output (`--log -`), where the
// note would stand twice.
std::unique_ptr<ControlServer> startControlLink(MulBase& host, const StationSettings& settings,
                                                ControlServer::MakePackage makePackage, const Options& o) {
    if (!settings.controlListen) return nullptr;
    ControlServer::Settings cs;
    QString error;
    if (!cs.address.setAddress(settings.controlAddress))
        error = QStringLiteral("the control link cannot listen: control/address \"%1\" is not an IP address").arg(settings.controlAddress);
    else if (settings.controlPort < 0 || settings.controlPort > 65535)
        error = QStringLiteral("the control link cannot listen: control/port is not a port number (0..65535)");
    cs.port = quint16(settings.controlPort);
    cs.secret = settings.controlSecret.toUtf8();
    if (error.isEmpty() && (!settings.controlCertificate.isEmpty() || !settings.controlCertificateKey.isEmpty())) {
        cs.tls = ControlServer::tlsFromFiles(settings.controlCertificate, settings.controlCertificateKey, error);
        if (!cs.tls) error = QStringLiteral("the control link cannot listen: ") + error;
    }
    auto link = std::make_unique<ControlServer>(host, cs, std::move(makePackage));
    if (error.isEmpty() && link->listen(error)) return link;
    if (o.logTarget != QLatin1String("-")) complain(error);
    host.Log(QStringLiteral("Control link not started: %1.").arg(error));
    return nullptr;
}

// The battery's steps hold timers of the run's scheduler: they go before it does.
int runHeadless(const Options& o, std::unique_ptr<ControlForm> form, const FileResolver& resolver,
                const StationSettings& settings, const QByteArray& resultsKey, const upload::Server& server,
                const QStringList& notices, const QString& startNotice) {
    HeadlessRun::Options ho;
    ho.size = o.size;
    ho.dataDir = o.dataDir;
    ho.resolveFile = [&resolver](const QString& name) { return resolver.resolve(name); };
    ho.newFilePath = [&resolver](const QString& name) { return resolver.pathForNewFile(name); };
    ho.resultsPublicKey = resultsKey;
    ho.runForMs = o.runForMs;
    ho.randomSubject = o.randomSubject;
    ho.screenshots = o.screenshots;
    ho.render = [](const ScreenModel& m) { return renderScreen(m); };
    // The link serves its control computer between the battery's events; it goes before the
    // run's host does.
    std::unique_ptr<ControlServer> link;
    ho.realTime = o.realTime;
    ho.keepWaiting = [&link] { return link && link->isListening(); };
    ho.packageFolder = settings.packageFolder;
    // Virtual time stands still while an upload runs, so it runs right here.
    StationUploads uploads(server, o.dataDir, resultsKey, settings.uploadRetryMinutes,
                           [](std::function<upload::Report()> work, std::function<void(const upload::Report&)> done) {
                               done(work());
                           });
    ho.transmit = [&uploads](MulBase& host, const SessionFiles& files) { uploads.sessionEnded(host, files); };
    ho.packaged = [&uploads](MulBase& host, const QString& path, const QString& marker) { uploads.packaged(host, path, marker); };
    ho.betweenSteps = [&uploads](MulBase& host) { uploads.betweenSteps(host); };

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
    reportAtStart(run.host(), notices, true);
    OperatorInput operatorInput(run.host(), settings.operatorPassword);
    run.onKey = [&operatorInput](const QString& name) {
        if (!operatorInput.keyReleased(name)) complain(QStringLiteral("the input script names no key \"%1\"").arg(name));
    };
    run.host().onHotSpotDoubleClick = [&operatorInput] { operatorInput.hotSpotDoubleClicked(); };
    if (!startNotice.isEmpty()) run.host().Log(startNotice);
    link = startControlLink(run.host(), settings, packageMaker(o.dataDir), o);
    if (!form->demonstrationMode()) uploads.atStart(run.host());
    const HeadlessRun::Outcome outcome = run.run(form.get());
    link.reset();
    const QString lastStep = run.host().currentFrame() ? run.host().currentFrame()->Name() : QString();
    form.reset();
    for (const QString& p : run.problems) complain(p);
    if (run.host().sessionsInMemoryOnly() > 0) {
        complain(QStringLiteral("the results of %1 session(s) could not be written to any folder")
                     .arg(run.host().sessionsInMemoryOnly()));
        return 4;
    }
    switch (outcome) {
    case HeadlessRun::Outcome::Ended: return run.exitStatus().value_or(0);
    case HeadlessRun::Outcome::TimeUp: return 0;
    case HeadlessRun::Outcome::Stalled:
        complain(QStringLiteral("the battery goes round steps that take no time (at step \"%1\", %2 ms of virtual time): "
                                "stopped")
                     .arg(lastStep)
                     .arg(run.scheduler().nowMs()));
        return 3;
    case HeadlessRun::Outcome::Waiting:
        complain(QStringLiteral("the battery is waiting for a response at %1 ms of virtual time and nothing is left to "
                                "happen (give --run-for, more input, or --subject random)")
                     .arg(run.scheduler().nowMs()));
        return 3;
    }
    return 0;
}

int runWindow(const Options& o, std::unique_ptr<ControlForm> form, const FileResolver& resolver,
              const StationSettings& settings, const QByteArray& resultsKey, const upload::Server& server,
              const QStringList& notices, const QString& startNotice) {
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
    s.resultsPublicKey = resultsKey;
    s.packageFolder = settings.packageFolder;
    // Uploads and packing run on worker threads; the wait window shows what is going on.
    TWaitWindow waitWindow;
    BackgroundJobs uploads;
    MulBase* hostPtr = nullptr;
    // Uploads run on worker threads below the interface thread's priority.
    StationUploads stationUploads(server, o.dataDir, resultsKey, settings.uploadRetryMinutes,
                                  [&uploads](std::function<upload::Report()> work, std::function<void(const upload::Report&)> done) {
                                      auto report = std::make_shared<upload::Report>();
                                      uploads.start(
                                          [report, work = std::move(work)] {
                                              lowerThreadPriority();
                                              *report = work();
                                          },
                                          [report, done = std::move(done)] { done(*report); });
                                  });
    s.transmit = [&](const SessionFiles& session) {
        waitWindow.setText(QStringLiteral("Transmitting results..."));
        waitWindow.show();
        waitWindow.raise();
        stationUploads.sessionEnded(*hostPtr, session, [&] {
            waitWindow.hide();
            waitWindow.setText(QStringLiteral("Compressing sound files..."));
        });
    };
    s.packaged = [&](const QString& path, const QString& marker) { stationUploads.packaged(*hostPtr, path, marker); };
    s.betweenSteps = [&] { stationUploads.betweenSteps(*hostPtr); };
    s.pack = [&](const package::Sources& sources, const QString& packagePath) {
        ErrorOr<void> packed;
        runBehindWaitWindow(waitWindow, QStringLiteral("Compressing sound files..."),
                            [&] { packed = package::write(sources, packagePath); });
        return packed;
    };
    MulBase host(s);
    hostPtr = &host;
    host.setControlForm(form.get());
    // The session log line by line as it is written, for a look at a real run's timing.
    LineSink log;
    QString error;
    if (!log.open(o.logTarget, error)) {
        complain(error);
        return 2;
    }
    host.sessionLog().onLine = [&log](const QString& line) { log.write(line); };
    auto* window = new TMulChoice(host);
    dialogs.setParent(window);
    dialogs.setPictureFile([&resolver](const QString& name) { return resolver.resolve(name); });
    waitWindow.setParent(window, waitWindow.windowFlags());
    media->setVideoParent(window);
    platform.setWindow(window);
    platform.onNote = [&host](const QString& note) { host.Log(note); };
    platform.showPage = [window, &host](const QString& url, std::function<void(const QString&)> failed) {
        QuestionnaireView::open(window, url, std::move(failed), [&host](const QString& note) { host.Log(note); });
    };
    OperatorInput operatorInput(host, settings.operatorPassword);
    window->onKeyReleased = [&operatorInput](int key, Qt::KeyboardModifiers modifiers) {
        operatorInput.keyReleased(key, modifiers);
    };
    operatorInput.hideWindow = [window] { window->hide(); };
    host.onHotSpotDoubleClick = [&operatorInput] { operatorInput.hotSpotDoubleClicked(); };
    const std::unique_ptr<ControlServer> link =
        startControlLink(host, settings, packageMaker(o.dataDir, [&waitWindow](std::function<void()> work) {
                             runBehindWaitWindow(waitWindow, QStringLiteral("Compressing sound files..."), std::move(work));
                         }),
                         o);
    if (!form->demonstrationMode()) stationUploads.atStart(host);
    QString priorityNote;
    InterfacePriority::raise(priorityNote);
    host.Log(priorityNote);
    host.Log(AudioStream::feederNote());
    // Before the window: a supervised battery opens its session dialog as it is shown.
    reportAtStart(host, notices, false);
    if (!startNotice.isEmpty()) host.Log(startNotice);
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
    waitWindow.setParent(nullptr);
    delete window;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A file grown past the process's size limit must fail the write (and take the fallback
    // path for results), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Options o;
    QString error;
    if (!o.parse(args, error)) {
        if (!error.isEmpty()) complain(error);
        QTextStream(stderr) << Options::usage();
        return 2;
    }
    // Before any secret or result is read into memory.
    if (const QString failed = o.coreDumps ? QString() : privacy::forbidCoreDumps(); !failed.isEmpty()) complain(failed);
    if (o.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The questionnaire's web view shares the window's graphics contexts. Its browser engine
    // refuses to run its sandbox for root; a station run as root runs it without.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessivolta"));
    installFontSubstitutes();

    if (o.batteryDir.isEmpty()) o.batteryDir = defaultBatteryDir();
    if (!privacy::makeFolders(o.dataDir)) {
        complain(QStringLiteral("the data folder %1 cannot be created").arg(o.dataDir));
        return 2;
    }
    // Every path the station makes starts from here, whatever folder the program was started in.
    o.dataDir = QDir(o.dataDir).absolutePath();
    const QString config = o.configFile.isEmpty() ? QDir(o.dataDir).filePath(QStringLiteral("station.ini")) : o.configFile;
    if (!o.configFile.isEmpty() && !QFileInfo::exists(config)) {
        complain(QStringLiteral("the station settings %1 do not exist").arg(config));
        return 2;
    }
    const StationSettings settings = StationSettings::load(config, error);
    if (error.isEmpty() && !settings.problem().isEmpty()) error = QStringLiteral("%1: %2").arg(config, settings.problem());
    if (!error.isEmpty()) {
        complain(error);
        if (!o.headless) QMessageBox::critical(nullptr, QStringLiteral("Error"), error);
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
    // The station's questionnaire address replaces the battery's; the shipped placeholder
    // reaches no one, and the station says so at start (standard error and the session log)
    // and to the operator at the questionnaire. Nothing waits for an answer here: an
    // unattended station starts on its own.
    QString startNotice;
    for (TQWebQFrame* web : form->findChildren<TQWebQFrame*>()) {
        if (!settings.questionnaireAddress.isEmpty()) web->setUrl(settings.questionnaireAddress);
        const QString url = web->property("sURL").toString();
        if (startNotice.isEmpty() && !url.isEmpty() && TQWebQFrame::isPlaceholder(url)) {
            startNotice = QStringLiteral("The questionnaire's address is still the placeholder %1: set "
                                         "[questionnaire] address= in %2.").arg(url, config);
            complain(startNotice);
        }
    }
    // A supervised edition needs a results key before anything starts; an unattended one
    // writes no results and runs without.
    const ErrorOr<QByteArray> resultsKey = resultsKeyFromSetting(settings.publicKey);
    if (!form->demonstrationMode() && !resultsKey) {
        complain(resultsKey.error());
        if (!o.headless) QMessageBox::critical(nullptr, QStringLiteral("Error"), resultsKey.error());
        return 2;
    }
    const QByteArray key = resultsKey ? resultsKey.value() : QByteArray();
    const ErrorOr<upload::Server> server =
        StationUploads::serverFromSettings(settings.uploadHost, settings.uploadPort, settings.uploadUser,
                                           settings.uploadPassword, settings.uploadTls, settings.uploadCaFile);
    if (!server) {
        complain(server.error());
        return 2;
    }
    const FileResolver resolver(o.dataDir, o.batteryDir);
    // An unattended edition keeps nothing of its subjects in the data folder.
    QStringList notices{form->demonstrationMode() ? QString() : privacy::dataFolderNotice(o.dataDir),
                        settings.exposureNotice(config)};
    notices.removeAll(QString());
    return o.headless ? runHeadless(o, std::move(form), resolver, settings, key, server.value(), notices, startNotice)
                      : runWindow(o, std::move(form), resolver, settings, key, server.value(), notices, startNotice);
}
