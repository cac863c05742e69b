// Response-time error: the real test window under an X server, a screen of answer buttons
// whose press records a response time the way the tasks do (the host's time of the input
// event minus the steady clock when the screen was set up). A second thread presses the
// pointer button through XTest at a known steady-clock time after the screen was set up; the
// error is the recorded time minus that true time. Beside it: the time the handler ran (what
// was recorded before events carried their own time), and the X event's stamp alone. A third
// thread listens for the X server's raw press events, which splits the handler's delay into
// the X server's part (sent until the server hands the press out) and ours (from there until
// the handler ran).
//
// The peer (jsPsych in headless Chromium, bench/peer/run) is measured in the same run and
// under the same load, its presses interleaved with ours in blocks, so that neither side's
// rows see a machine the other did not. Every row prints the machine check beside it.
//
//   bench_response_time [--presses N] [--block N] [--rows LOAD:THREAD,...] [--no-peer]
//   LOAD is idle, mp3 or mp3-low; THREAD is normal or fifo (the interface thread and Qt's X
//   input reader in the real-time class). Needs an X display (./do bench starts Xvfb).

#include "benchstation.h"
#include "benchsupport.h"
#include "peerrunner.h"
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

struct Measured {
    std::vector<double> errorUs, handlerUs, serverUs, oursUs, stampUs;
    // The onset the window reported for the frame that showed the buttons, after they were set up.
    std::vector<double> onsetUs;
    int missed = 0;
};

// Runs `presses` trials: screen up, press at a random true response time of 100..250 ms.
// Adds to `m`; `check` runs while the trials do.
void measure(bench::Station& station, Presser& presser, RawPressListener& listener, PressStamp& stamp, int presses,
             std::mt19937& random, Measured& m, bench::MachineCheck& check) {
    QtScheduler& clock = station.scheduler();
    // The X server counts its milliseconds on the system's monotonic clock, as the steady clock does.
    const qint64 monotonicOffsetUs = bench::monotonicNowUs() - clock.now();
    std::uniform_int_distribution<qint64> wantedUs(100000, 250000);
    QEventLoop loop;
    int trial = 0;
    qint64 shownUs = 0, answeredUs = -1, handledUs = -1;
    TimerId giveUp = 0, pendingStep = 0;
    std::function<void()> next;
    std::shared_ptr<const StimulusOnset> stimulus;
    auto finishTrial = [&] {
        if (stimulus && stimulus->onScreenUs) m.onsetUs.push_back(double(*stimulus->onScreenUs - stimulus->shownUs));
        clock.kill(giveUp);
        clock.kill(pendingStep);
        const qint64 sent = presser.sentUs();
        if (answeredUs >= 0 && sent >= 0) {
            m.errorUs.push_back(double(answeredUs - sent));
            m.handlerUs.push_back(double(handledUs - sent));
            if (stamp.lastMs >= 0) {
                // The stamp is 32 bits of milliseconds; compare within that range.
                const qint64 sentMs = (sent + monotonicOffsetUs) / 1000;
                const qint64 diff = qint64(qint32(quint32(stamp.lastMs) - quint32(sentMs)));
                m.stampUs.push_back(double(diff) * 1000.0 - double((sent + monotonicOffsetUs) % 1000));
            }
            const qint64 raw = listener.lastPressUs();
            if (raw >= sent && raw <= handledUs + 200000) {
                m.serverUs.push_back(double(raw - sent));
                m.oursUs.push_back(double(handledUs - raw));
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
        handledUs = clock.now();
        answeredUs = station.host().inputTime();  // the response time a task records: this minus shownUs
        station.host().HideButtons();
        clock.kill(giveUp);
        pendingStep = clock.start(80, finishTrial, false);  // the release has been sent by then
    });
    next = [&] {
        answeredUs = handledUs = -1;
        stamp.lastMs = -1;
        station.showTestScreen(onAnswer);
        stimulus = station.host().stimulusShown();
        shownUs = clock.now();
        presser.pressAt(shownUs + wantedUs(random));
        giveUp = clock.start(3000, finishTrial, false);
    };
    check.start();
    next();
    loop.exec();
    check.stop();
    // Nothing that refers to this frame may outlive it: the buttons' handler and the timers.
    station.showTestScreen(Handler());
    station.host().HideButtons();
    clock.kill(giveUp);
    clock.kill(pendingStep);
}

QString cell(double vUs, int width = 7) { return QStringLiteral("%1").arg(bench::ms(vUs), width); }

void printRow(const QString& who, const QString& load, const QString& thread, const std::vector<double>& errors,
              const QString& note, const QString& machine) {
    const bench::Summary s = bench::Summary::of(errors);
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10  %11")
                     .arg(who, -12)
                     .arg(load, -8)
                     .arg(thread, -8)
                     .arg(s.n, 5)
                     .arg(cell(s.mean))
                     .arg(cell(s.p50))
                     .arg(cell(s.sd))
                     .arg(cell(s.p99))
                     .arg(cell(s.max))
                     .arg(machine, -44)
                     .arg(note));
}

// The peer's driver kept running for a whole load: its presses come in blocks on request, so
// they can be interleaved with ours.
class Peer {
public:
    // Starts the driver for `blocks` blocks of `presses`; false with `problem` when it cannot.
    bool start(int presses, int blocks, QString& problem) {
        if (!runner_.start({QStringLiteral("--presses"), QString::number(presses), QStringLiteral("--blocks"),
                            QString::number(blocks)},
                           problem))
            return false;
        const QJsonObject first = runner_.nextLine(10 * 60 * 1000);  // the first time installs its packages
        if (first.value(QStringLiteral("ready")).toBool()) return true;
        problem = bench::PeerRunner::why(first);
        return false;
    }

    // Runs one block; adds its errors. `check` runs while it does.
    bool block(std::vector<double>& errors, std::vector<double>& unrounded, bench::MachineCheck& check,
               QString& problem) {
        check.start();
        runner_.go();
        const QJsonObject o = runner_.nextLine(5 * 60 * 1000);
        check.stop();
        if (!o.contains(QStringLiteral("block"))) {
            problem = bench::PeerRunner::why(o);
            return false;
        }
        for (const QJsonValue& v : o.value(QStringLiteral("errorsUs")).toArray()) errors.push_back(v.toDouble());
        for (const QJsonValue& v : o.value(QStringLiteral("unroundedErrorsUs")).toArray())
            unrounded.push_back(v.toDouble());
        return true;
    }

    // Ends the driver; says what the peer was and how its clock was matched to ours.
    QString finish() {
        runner_.closeInput();
        const QJsonObject o = runner_.nextLine(60 * 1000);
        runner_.waitForEnd(30000);
        if (!o.contains(QStringLiteral("peer"))) return bench::PeerRunner::why(o);
        return QStringLiteral("%1 in %2; the page's clock was %3 us off ours, measured within +-%4 us, and moved "
                              "%5 us during the run")
            .arg(o.value(QStringLiteral("peer")).toString(), o.value(QStringLiteral("browser")).toString())
            .arg(o.value(QStringLiteral("clockOffsetUs")).toInt())
            .arg(o.value(QStringLiteral("clockBoundUs")).toInt())
            .arg(o.value(QStringLiteral("clockDriftUs")).toInt());
    }

private:
    bench::PeerRunner runner_;
};

}  // namespace

int main(int argc, char** argv) {
    bench::XLibrary x;
    if (!x.loadForBenchmark(QStringLiteral("Response-time error"))) return 0;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    int presses = 200, blockSize = 20;
    bool peer = true;
    QString rowText = QStringLiteral("idle:normal,idle:fifo,mp3:normal,mp3:fifo");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--presses") && i + 1 < args.size())
            presses = args[++i].toInt();
        else if (args[i] == QLatin1String("--block") && i + 1 < args.size())
            blockSize = args[++i].toInt();
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rowText = args[++i];
        else if (args[i] == QLatin1String("--no-peer"))
            peer = false;
        else
            presses = -1;
    }
    std::vector<bench::Row> rows;
    if (presses < 10 || blockSize < 10 || !bench::parseRows(rowText, rows)) {
        bench::print(QStringLiteral("usage: bench_response_time [--presses N>=10] [--block N>=10] "
                                    "[--rows idle|mp3|mp3-low:normal|fifo,...] [--no-peer]"));
        return 2;
    }
    const int blocks = std::max(1, presses / blockSize);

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
    const pid_t interfaceThread = pid_t(gettid());

    QStringList loads;
    for (const bench::Row& row : rows)
        if (!loads.contains(row.load)) loads << row.load;

    bench::print(QStringLiteral("Response-time error: recorded minus true response time, %1 presses per row in blocks "
                                "of %2, ours and the peer's interleaved block by block; true times 100..250 ms (ours), "
                                "150..350 ms (peer); milliseconds")
                     .arg(blocks * blockSize)
                     .arg(blockSize));
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10  %11")
                     .arg(QStringLiteral("who"), -12)
                     .arg(QStringLiteral("load"), -8)
                     .arg(QStringLiteral("thread"), -8)
                     .arg(QStringLiteral("n"), 5)
                     .arg(QStringLiteral("mean"), 7)
                     .arg(QStringLiteral("p50"), 7)
                     .arg(QStringLiteral("sd"), 7)
                     .arg(QStringLiteral("p99"), 7)
                     .arg(QStringLiteral("max"), 7)
                     .arg(QStringLiteral("machine check (waited: our interface thread)"), -44)
                     .arg(QStringLiteral("note")));

    for (const QString& load : loads) {
        bench::Mp3Encoding encoder;
        if (load != QLatin1String("idle")) {
            QString why;
            if (!encoder.start(load == QLatin1String("mp3-low") ? 19 : 0, why)) {
                bench::print(QStringLiteral("%1 skipped: %2").arg(load, why));
                continue;
            }
            QThread::msleep(300);
        }
        struct Ours {
            bool fifo;
            bench::MachineCheck check;
            Measured m;
            QString thread;
        };
        std::vector<Ours> ours;
        for (const bench::Row& row : rows) {
            if (row.load != load) continue;
            QString note;
            if (row.fifo && !InterfacePriority::raise(note)) {
                bench::print(QStringLiteral("%1 fifo skipped: %2").arg(load, note));
                continue;
            }
            InterfacePriority::lower();
            ours.push_back({row.fifo, bench::MachineCheck(interfaceThread), {}, {}});
        }
        Peer thePeer;
        bool peerRunning = false;
        std::vector<double> peerErrors, peerUnrounded;
        bench::MachineCheck peerCheck;
        if (peer) {
            QString why;
            peerRunning = thePeer.start(blockSize, blocks, why);
            if (!peerRunning) bench::print(QStringLiteral("jsPsych      %1 skipped: %2").arg(load, why));
        }
        // Block by block, each of our rows and then the peer.
        for (int b = 0; b < blocks; ++b) {
            for (Ours& o : ours) {
                QString note;
                if (o.fifo) InterfacePriority::raise(note);
                o.thread = bench::schedulingOfThisThread();
                measure(station, presser, listener, stamp, blockSize, random, o.m, o.check);
                InterfacePriority::lower();
            }
            if (peerRunning) {
                QString why;
                if (!thePeer.block(peerErrors, peerUnrounded, peerCheck, why)) {
                    bench::print(QStringLiteral("jsPsych      %1 stopped: %2").arg(load, why));
                    peerRunning = false;
                }
            }
        }
        const QString encoderNote = load != QLatin1String("idle") && !encoder.running()
                                        ? QStringLiteral("  (the encoder stopped early)")
                                        : QString();
        for (const Ours& o : ours) {
            const Measured& m = o.m;
            const bench::Summary server = bench::Summary::of(m.serverUs), own = bench::Summary::of(m.oursUs);
            QString note = QStringLiteral("event time") + encoderNote;
            if (m.missed) note += QStringLiteral("  (%1 presses not recorded)").arg(m.missed);
            const QString machine = o.check.text();
            printRow(QStringLiteral("Tessivolta"), load, o.thread, m.errorUs, note, machine);
            printRow(QStringLiteral("  handler"), load, o.thread, m.handlerUs,
                     QStringLiteral("when the handler ran; X server + ours %1 + %2 (p50 %3 + %4)")
                         .arg(bench::ms(server.mean), bench::ms(own.mean), bench::ms(server.p50), bench::ms(own.p50)),
                     machine);
            printRow(QStringLiteral("  X stamp"), load, o.thread, m.stampUs, QStringLiteral("the X event's own stamp"),
                     machine);
            printRow(QStringLiteral("  onset"), load, o.thread, m.onsetUs,
                     QStringLiteral("the screen's onset as the window reports it, after it was set up"), machine);
        }
        if (!peerErrors.empty()) {
            const QString machine = peerCheck.text();
            printRow(QStringLiteral("jsPsych"), load, QStringLiteral("normal"), peerErrors,
                     QStringLiteral("whole ms") + encoderNote, machine);
            printRow(QStringLiteral("  unrounded"), load, QStringLiteral("normal"), peerUnrounded,
                     QStringLiteral("its click time before rounding"), machine);
            const bench::Summary theirs = bench::Summary::of(peerErrors);
            for (const Ours& o : ours) {
                const bench::Summary s = bench::Summary::of(o.m.errorUs);
                if (theirs.sd <= 0 || theirs.p99 == 0) continue;
                bench::print(QStringLiteral("  ratio Tessivolta (%1, %2) / jsPsych: SD %3, p99 %4")
                                 .arg(load, o.thread)
                                 .arg(s.sd / theirs.sd, 0, 'f', 3)
                                 .arg(s.p99 / theirs.p99, 0, 'f', 3));
            }
            bench::print(QStringLiteral("  peer: %1").arg(thePeer.finish()));
        }
    }
    return 0;
}
