// Response-time error: the real test window under an X server, a screen of answer buttons
// whose press records a response time the way the tasks do (steady clock at the press minus
// steady clock when the screen was set up). A second thread presses the pointer button through
// XTest at a known steady-clock time after the screen was set up; the error is the recorded
// time minus that true time. A third thread listens for the X server's raw press events, which
// splits the delay into the X server's part (sent until the server hands the press out) and
// ours (from there until the handler ran). The peer (jsPsych in headless Chromium) is measured
// in the same run by bench/peer/run, under the same loads.
//
//   bench_response_time [--presses N] [--rows LOAD:THREAD,...] [--no-peer]
//   LOAD is idle, mp3 or mp3-low; THREAD is normal or fifo (the interface thread and Qt's X
//   input reader in the real-time class). Needs an X display (./do bench starts Xvfb).

#include "benchstation.h"
#include "benchsupport.h"
#include "window/interfacepriority.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <random>
#include <thread>
#include <time.h>

#include "xinput.h"  // last: Xlib's macros

namespace {

using namespace std::chrono_literals;

// Presses and releases the pointer button at steady-clock times it is given, on its own X
// connection, and notes when each press was handed to the X server.
class Presser {
public:
    Presser(bench::XLibrary& x, QtScheduler& clock) : x_(x), clock_(clock) {}
    ~Presser() { stop(); }

    bool start(QPoint where) {
        display_ = x_.openDisplay(nullptr);
        if (!display_) return false;
        x_.fakeMotion(display_, -1, where.x(), where.y(), 0);
        x_.sync(display_, False);
        thread_ = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (display_) x_.closeDisplay(display_);
        display_ = nullptr;
    }
    // Press at `dueUs` (scheduler time), release 40 ms later.
    void pressAt(qint64 dueUs) {
        {
            std::lock_guard lock(mutex_);
            due_ = dueUs;
            sentUs_ = -1;
        }
        wake_.notify_all();
    }
    qint64 sentUs() const { return sentUs_.load(); }

private:
    void run() {
        bench::setThreadScheduling(0, 20);  // the measuring hand, never the system measured
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || due_ >= 0; });
            if (quit_) return;
            const qint64 due = due_;
            due_ = -1;
            lock.unlock();
            const qint64 early = due - 2000 - clock_.now();
            if (early > 0) std::this_thread::sleep_for(std::chrono::microseconds(early));
            while (clock_.now() < due) {
            }
            const qint64 sent = clock_.now();
            x_.fakeButton(display_, 1, True, 0);
            x_.flush(display_);
            sentUs_.store(sent);
            std::this_thread::sleep_for(40ms);
            x_.fakeButton(display_, 1, False, 0);
            x_.flush(display_);
            lock.lock();
        }
    }

    bench::XLibrary& x_;
    QtScheduler& clock_;
    Display* display_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    qint64 due_ = -1;
    std::atomic<qint64> sentUs_{-1};
};

// Notes the steady-clock time at which the X server's raw press events reach a client.
class RawPressListener {
public:
    RawPressListener(bench::XLibrary& x, QtScheduler& clock) : x_(x), clock_(clock) {}
    ~RawPressListener() {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) x_.closeDisplay(display_);
    }
    bool start() {
        display_ = x_.openDisplay(nullptr);
        int event = 0, error = 0, major = 2, minor = 0;
        if (!display_ || !x_.queryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
            x_.queryVersion(display_, &major, &minor) != 0)
            return false;
        unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(mask, XI_RawButtonPress);
        XIEventMask m{XIAllMasterDevices, int(sizeof mask), mask};
        x_.selectEvents(display_, x_.defaultRootWindow(display_), &m, 1);
        x_.sync(display_, False);
        thread_ = std::thread([this] { run(); });
        return true;
    }
    qint64 lastPressUs() const { return last_.load(); }

private:
    void run() {
        bench::setThreadScheduling(0, 20);
        pollfd fd{x_.connectionNumber(display_), POLLIN, 0};
        while (!quit_) {
            if (x_.pending(display_) == 0 && poll(&fd, 1, 50) <= 0) continue;
            const qint64 arrived = clock_.now();
            while (x_.pending(display_) > 0) {
                XEvent e;
                x_.nextEvent(display_, &e);
                XGenericEventCookie* c = &e.xcookie;
                if (c->type == GenericEvent && c->extension == opcode_ && x_.getEventData(display_, c)) {
                    if (c->evtype == XI_RawButtonPress) last_.store(arrived);
                    x_.freeEventData(display_, c);
                }
            }
        }
    }

    bench::XLibrary& x_;
    QtScheduler& clock_;
    Display* display_ = nullptr;
    int opcode_ = 0;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<qint64> last_{-1};
};

// Keeps the platform's own time stamp of the last press on the window (the X server's clock,
// whole milliseconds), to compare with the steady clock's.
class PressStamp : public QObject {
public:
    qint64 lastMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) lastMs = qint64(static_cast<QMouseEvent*>(e)->timestamp());
        return QObject::eventFilter(watched, e);
    }
};

qint64 monotonicUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

struct Measured {
    std::vector<double> errorUs, serverUs, oursUs, stampUs;
    int missed = 0;
    double busy = 0, loadAvg = 0;
};

// Runs `presses` trials: screen up, press at a random true response time of 100..250 ms.
Measured measure(bench::Station& station, Presser& presser, RawPressListener& listener, PressStamp& stamp,
                 int presses, std::mt19937& random) {
    Measured m;
    QtScheduler& clock = station.scheduler();
    // The X server counts its milliseconds on the system's monotonic clock, as the steady clock does.
    const qint64 monotonicOffsetUs = monotonicUs() - clock.now();
    std::uniform_int_distribution<qint64> wantedUs(100000, 250000);
    QEventLoop loop;
    int trial = 0;
    qint64 shownUs = 0, answeredUs = -1;
    TimerId giveUp = 0, pendingStep = 0;
    std::function<void()> next;
    auto finishTrial = [&] {
        clock.kill(giveUp);
        clock.kill(pendingStep);
        const qint64 sent = presser.sentUs();
        if (answeredUs >= 0 && sent >= 0) {
            m.errorUs.push_back(double(answeredUs - sent));
            if (stamp.lastMs >= 0) {
                // The stamp is 32 bits of milliseconds; compare within that range.
                const qint64 sentMs = (sent + monotonicOffsetUs) / 1000;
                const qint64 diff = qint64(qint32(quint32(stamp.lastMs) - quint32(sentMs)));
                m.stampUs.push_back(double(diff) * 1000.0 - double((sent + monotonicOffsetUs) % 1000));
            }
            const qint64 raw = listener.lastPressUs();
            if (raw >= sent && raw <= answeredUs + 200000) {
                m.serverUs.push_back(double(raw - sent));
                m.oursUs.push_back(double(answeredUs - raw));
            }
        } else {
            ++m.missed;
        }
        shownUs = 0;  // a press arriving now belongs to no trial
        if (++trial >= presses) loop.quit();
        else pendingStep = clock.start(80, next, false);
    };
    Handler onAnswer(nullptr, [&](QObject*) {
        if (answeredUs >= 0 || shownUs == 0) return;
        answeredUs = clock.now();  // the response time a task records: this minus shownUs
        station.host().HideButtons();
        clock.kill(giveUp);
        pendingStep = clock.start(80, finishTrial, false);  // the release has been sent by then
    });
    next = [&] {
        answeredUs = -1;
        stamp.lastMs = -1;
        station.showTestScreen(onAnswer);
        shownUs = clock.now();
        presser.pressAt(shownUs + wantedUs(random));
        giveUp = clock.start(3000, finishTrial, false);
    };
    bench::MachineLoad load;
    next();
    loop.exec();
    // Nothing that refers to this frame may outlive it: the buttons' handler and the timers.
    station.showTestScreen(Handler());
    station.host().HideButtons();
    clock.kill(giveUp);
    clock.kill(pendingStep);
    m.busy = load.busyPercent();
    m.loadAvg = bench::MachineLoad::loadAverage1();
    return m;
}

QString cell(double vUs, int width = 7) { return QStringLiteral("%1").arg(bench::ms(vUs), width); }

void printRow(const QString& who, const QString& load, const QString& thread, const std::vector<double>& errors,
              const QString& split, const QString& note, double busy, double loadAvg) {
    const bench::Summary s = bench::Summary::of(errors);
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                     .arg(who, -12)
                     .arg(load, -8)
                     .arg(thread, -8)
                     .arg(s.n, 5)
                     .arg(cell(s.mean))
                     .arg(cell(s.p50))
                     .arg(cell(s.sd))
                     .arg(cell(s.p99))
                     .arg(cell(s.max))
                     .arg(QStringLiteral("%1% %2").arg(busy, 3, 'f', 0).arg(loadAvg, 5, 'f', 2), -11)
                     .arg(split + note));
}

QString peerDirectory() {
    const QString env = qEnvironmentVariable("TESSIVOLTA_PEER_DIR");
    if (!env.isEmpty()) return env;
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("peer"));
}

// Runs the peer's measurement; fills `errors` (jsPsych's recorded time minus the true time)
// or says why there is none.
bool measurePeer(int presses, std::vector<double>& errors, std::vector<double>& unrounded, QString& about,
                 QString& problem) {
    const QString runner = QDir(peerDirectory()).filePath(QStringLiteral("run"));
    if (!QFileInfo(runner).isExecutable()) {
        problem = QStringLiteral("%1 is missing (set TESSIVOLTA_PEER_DIR to the bench/peer folder)").arg(runner);
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(runner, {QStringLiteral("--presses"), QString::number(presses)});
    if (!p.waitForFinished(20 * 60 * 1000)) {
        problem = QStringLiteral("the peer's driver did not finish");
        p.kill();
        return false;
    }
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    const QJsonObject o = QJsonDocument::fromJson(lines.value(lines.size() - 1)).object();
    if (o.contains(QStringLiteral("skipped")) || o.contains(QStringLiteral("failed")) || o.isEmpty()) {
        problem = o.isEmpty() ? QStringLiteral("the peer's driver printed no result")
                              : o.value(o.contains(QStringLiteral("skipped")) ? QStringLiteral("skipped")
                                                                              : QStringLiteral("failed"))
                                    .toString();
        return false;
    }
    for (const QJsonValue& v : o.value(QStringLiteral("errorsUs")).toArray()) errors.push_back(v.toDouble());
    for (const QJsonValue& v : o.value(QStringLiteral("unroundedErrorsUs")).toArray()) unrounded.push_back(v.toDouble());
    about = QStringLiteral("%1 in %2; the page's clock was %3 us off ours, measured within +-%4 us, and moved "
                           "%5 us during the run")
                .arg(o.value(QStringLiteral("peer")).toString(), o.value(QStringLiteral("browser")).toString())
                .arg(o.value(QStringLiteral("clockOffsetUs")).toInt())
                .arg(o.value(QStringLiteral("clockBoundUs")).toInt())
                .arg(o.value(QStringLiteral("clockDriftUs")).toInt());
    return true;
}


}  // namespace

int main(int argc, char** argv) {
    bench::XLibrary x;
    const char* problem = nullptr;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        bench::print(QStringLiteral("Response-time error: skipped, no X display (run it through ./do bench, which "
                                    "starts Xvfb, or set DISPLAY)"));
        return 0;
    }
    if (!x.load(problem)) {
        bench::print(QStringLiteral("Response-time error: skipped, %1").arg(QString::fromUtf8(problem)));
        return 0;
    }
    x.initThreads();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    int presses = 300;
    bool peer = true;
    QString rowText = QStringLiteral("idle:normal,mp3:normal,idle:fifo,mp3:fifo");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--presses") && i + 1 < args.size())
            presses = args[++i].toInt();
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rowText = args[++i];
        else if (args[i] == QLatin1String("--no-peer"))
            peer = false;
        else
            presses = -1;
    }
    std::vector<bench::Row> rows;
    if (presses < 10 || !bench::parseRows(rowText, rows)) {
        bench::print(QStringLiteral("usage: bench_response_time [--presses N>=10] [--rows idle|mp3|mp3-low:normal|fifo,...] "
                                    "[--no-peer]"));
        return 2;
    }

    bench::Station station;
    station.present();
    station.showTestScreen(Handler());
    Presser presser(x, station.scheduler());
    RawPressListener listener(x, station.scheduler());
    if (!listener.start() || !presser.start(station.buttonCentreOnScreen(1))) {
        bench::print(QStringLiteral("Response-time error: skipped, the X display %1 cannot be used for XTest and "
                                    "XInput 2")
                         .arg(qEnvironmentVariable("DISPLAY")));
        return 0;
    }
    std::mt19937 random(5417);
    PressStamp stamp;
    station.window().installEventFilter(&stamp);

    bench::print(QStringLiteral("Response-time error: recorded minus true response time, %1 presses per row, true "
                                "times 100..250 ms; milliseconds")
                     .arg(presses));
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                     .arg(QStringLiteral("who"), -12)
                     .arg(QStringLiteral("load"), -8)
                     .arg(QStringLiteral("thread"), -8)
                     .arg(QStringLiteral("n"), 5)
                     .arg(QStringLiteral("mean"), 7)
                     .arg(QStringLiteral("p50"), 7)
                     .arg(QStringLiteral("sd"), 7)
                     .arg(QStringLiteral("p99"), 7)
                     .arg(QStringLiteral("max"), 7)
                     .arg(QStringLiteral("cpu loadavg"), -11)
                     .arg(QStringLiteral("mean split: X server + ours")));

    struct Ours {
        QString load, thread;
        bench::Summary s;
    };
    std::vector<Ours> ours;
    QStringList peerLoads;
    for (const bench::Row& row : rows) {
        bench::Mp3Encoding encoder;
        if (row.load != QLatin1String("idle")) {
            QString why;
            if (!encoder.start(row.load == QLatin1String("mp3-low") ? 19 : 0, why)) {
                bench::print(QStringLiteral("%1 skipped: %2").arg(row.load, why));
                continue;
            }
            QThread::msleep(300);
        }
        if (row.fifo) {
            QString note;
            if (!InterfacePriority::raise(note)) {
                bench::print(QStringLiteral("%1 fifo skipped: %2").arg(row.load, note));
                continue;
            }
        }
        const QString thread = bench::schedulingOfThisThread();
        const Measured m = measure(station, presser, listener, stamp, presses, random);
        InterfacePriority::lower();
        const bench::Summary server = bench::Summary::of(m.serverUs), own = bench::Summary::of(m.oursUs);
        const QString split = QStringLiteral("%1 + %2  (p50 %3 + %4)")
                                  .arg(bench::ms(server.mean), bench::ms(own.mean), bench::ms(server.p50),
                                       bench::ms(own.p50));
        QString note;
        if (m.missed) note += QStringLiteral("  (%1 presses not recorded)").arg(m.missed);
        if (row.load != QLatin1String("idle") && !encoder.running()) note += QStringLiteral("  (the encoder stopped early)");
        printRow(QStringLiteral("Tessivolta"), row.load, thread, m.errorUs, split, note, m.busy, m.loadAvg);
        printRow(QStringLiteral("  X stamp"), row.load, thread, m.stampUs, QStringLiteral("(the event's own time)"),
                 QString(), m.busy, m.loadAvg);
        ours.push_back({row.load, thread, bench::Summary::of(m.errorUs)});
        if (!peerLoads.contains(row.load)) peerLoads << row.load;
    }
    if (!peer) return 0;

    presser.stop();
    for (const QString& load : peerLoads) {
        bench::Mp3Encoding encoder;
        QString why;
        if (load != QLatin1String("idle") && !encoder.start(load == QLatin1String("mp3-low") ? 19 : 0, why)) continue;
        std::vector<double> errors, unrounded;
        QString about;
        bench::MachineLoad meter;
        if (!measurePeer(presses, errors, unrounded, about, why)) {
            bench::print(QStringLiteral("jsPsych      %1 skipped: %2").arg(load, why));
            break;
        }
        const double busy = meter.busyPercent(), loadAvg = bench::MachineLoad::loadAverage1();
        printRow(QStringLiteral("jsPsych"), load, QStringLiteral("normal"), errors, QStringLiteral("(whole ms)"),
                 QString(), busy, loadAvg);
        printRow(QStringLiteral("  unrounded"), load, QStringLiteral("normal"), unrounded,
                 QStringLiteral("(its click time before rounding)"), QString(), busy, loadAvg);
        const bench::Summary theirs = bench::Summary::of(errors);
        for (const Ours& o : ours) {
            if (o.load != load || theirs.sd <= 0 || theirs.mean == 0) continue;
            bench::print(QStringLiteral("  ratio Tessivolta (%1, %2) / jsPsych: SD %3, mean lag %4")
                             .arg(load, o.thread)
                             .arg(o.s.sd / theirs.sd, 0, 'f', 3)
                             .arg(o.s.mean / theirs.mean, 0, 'f', 3));
        }
        bench::print(QStringLiteral("  peer: %1").arg(about));
    }
    return 0;
}
