// Timer lateness: thousands of one-shot QtScheduler timers of 1..50 ms in the real event loop,
// with the test window showing a screen that repaints every 20 ms. Each timer's lateness is
// its handler's steady-clock time minus the time it was due (start time plus interval).
//
//   bench_timers [--count N] [--rows LOAD:THREAD,...] [--still]
//   LOAD is idle, mp3 (an MP3 encoder beside us), mp3-low (the same at niceness 19) or pack
//   (the station packing a session's recordings on its worker threads);
//   THREAD is normal or fifo (the interface thread in the real-time class); --still keeps the
//   screen from repainting, which separates the cost of drawing from the timers' own.

#include "benchstation.h"
#include "benchsupport.h"
#include "packingload.h"
#include "window/interfacepriority.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <random>
#include <thread>
#include <time.h>

namespace {

struct Measured {
    std::vector<double> lateUs;
    QString machine;
    QString scheduling;
};

// Keeps `chains` timers running at once until `count` have fired.
Measured measure(bench::Station& station, int count, int chains, std::mt19937& random) {
    Measured m;
    m.lateUs.reserve(size_t(count));
    QtScheduler& s = station.scheduler();
    std::uniform_int_distribution<int> interval(1, 50);
    QEventLoop loop;
    int started = 0;
    std::vector<TimerId> pending;
    std::function<void()> next = [&] {
        if (started >= count) return;
        ++started;
        const int ms = interval(random);
        const qint64 due = s.now() + qint64(ms) * 1000;
        pending.push_back(s.start(
            ms,
            [&, due] {
                m.lateUs.push_back(double(s.now() - due));
                if (int(m.lateUs.size()) == count) loop.quit();
                next();
            },
            false));
    };
    bench::MachineCheck check{pid_t(gettid())};
    check.start();
    for (int i = 0; i < chains; ++i) next();
    loop.exec();
    check.stop();
    // The other chains' last timers refer to this frame: they must not outlive it.
    for (TimerId id : pending) s.kill(id);
    m.machine = check.text();
    m.scheduling = bench::schedulingOfThisThread();
    return m;
}

// The floor no event loop can beat: a bare kernel sleep of 1..10 ms to an absolute time on a
// thread of its own, in the normal or real-time class.
std::vector<double> bareSleeps(int count, bool fifo, std::mt19937& random) {
    std::vector<double> late;
    std::uniform_int_distribution<int> interval(1, 10);
    std::thread t([&] {
        if (fifo) bench::setThreadScheduling(0, 10);
        for (int i = 0; i < count; ++i) {
            const qint64 due = bench::monotonicNowUs() + qint64(interval(random)) * 1000;
            const timespec at{time_t(due / 1000000), long(due % 1000000) * 1000};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            late.push_back(double(bench::monotonicNowUs() - due));
        }
    });
    t.join();
    return late;
}

// How long a thread that never sleeps is kept off the processor: on a station close to
// nothing; on a shared virtual machine the host's own scheduling shows here.
struct Withheld {
    double lostMs = 0, longestMs = 0, ofMs = 0;
};
Withheld withheldTime(bool fifo) {
    Withheld w;
    std::thread t([&] {
        if (fifo) bench::setThreadScheduling(0, 10);
        for (int burst = 0; burst < 4; ++burst) {  // short bursts: the real-time class has a budget
            const qint64 start = bench::monotonicNowUs();
            qint64 prev = start;
            while (prev - start < 400000) {
                const qint64 now = bench::monotonicNowUs();
                if (now - prev > 200) {
                    w.lostMs += double(now - prev) / 1000.0;
                    w.longestMs = std::max(w.longestMs, double(now - prev) / 1000.0);
                }
                prev = now;
            }
            w.ofMs += double(prev - start) / 1000.0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    t.join();
    return w;
}


}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 3000;
    bool still = false;
    const int chains = 4;
    std::vector<bench::Row> rows;
    QString rowText = QStringLiteral("idle:normal,mp3:normal,mp3-low:normal,pack:normal,idle:fifo,mp3:fifo");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--count") && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rowText = args[++i];
        else if (args[i] == QLatin1String("--still"))
            still = true;
        else {
            bench::print(QStringLiteral("usage: bench_timers [--count N] [--rows idle|mp3|mp3-low|pack:normal|fifo,...] [--still]"));
            return 2;
        }
    }
    if (count < 100 || !bench::parseRows(rowText, rows)) {
        bench::print(QStringLiteral("bench_timers: --count must be at least 100 and --rows a list such as idle:normal,mp3:fifo"));
        return 2;
    }

    bench::Station station;
    station.present();
    station.showTestScreen(Handler(), still);
    std::mt19937 random(20240611);

    bench::print(QStringLiteral("Timer lateness: %1 one-shot timers of 1..50 ms per row, %2 at a time, window on %3%4; "
                                "microseconds late (negative would be early)")
                     .arg(count)
                     .arg(chains)
                     .arg(QGuiApplication::platformName(),
                          still ? QStringLiteral(" (still)") : QStringLiteral(" repainting every 20 ms")));
    {
        // A timer that falls due while the screen is being drawn waits for the drawing to end.
        std::vector<double> drawUs;
        for (int i = 0; i < 60; ++i) {
            station.host().SetProgress(i, 60, {10, 85, 90, 95});
            const qint64 t0 = station.scheduler().now();
            station.window().repaint();
            drawUs.push_back(double(station.scheduler().now() - t0));
        }
        const bench::Summary d = bench::Summary::of(drawUs);
        bench::print(QStringLiteral("Drawing the whole test screen (%1x%2) takes %3 us (median of %4; max %5 us)")
                         .arg(station.window().width())
                         .arg(station.window().height())
                         .arg(bench::us(d.p50))
                         .arg(d.n)
                         .arg(bench::us(d.max)));
    }
    {
        // The frame that shows a stimulus, from the step's change of the screen to the frame
        // handed to the X server and taken by it: drawn whole, as the window once did, or
        // only where the screen changed, as it does now. The two ways take turns, on the
        // screens of the choice reaction test (four targets and the base) and of the digit
        // span (a white card).
        TMulChoice& window = station.window();
        MulBase& host = station.host();
        const PercentRect card{40, 5, 60, 35};
        auto frame = [&](const std::function<void()>& change, bool whole) {
            window.repaint();  // nothing left over from before
            const qint64 t0 = station.scheduler().now();
            change();
            if (whole) window.update();
            QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
            return double(station.scheduler().now() - t0);
        };
        const struct {
            QString what;
            std::function<void()> setUp;
            std::function<void(int)> show;
            std::function<void()> hide;
        } stimuli[] = {
            {QStringLiteral("a lit target"),
             [&] {
                 host.SetColorSpots({12, 30, 22, 45}, {34, 20, 44, 35}, {56, 20, 66, 35}, {78, 30, 88, 45}, colors::Silver);
                 host.SetPurpleSpot({45, 80, 55, 95}, colors::Purple, Handler(), Handler());
             },
             [&](int i) { host.ActivateColorSpot(1 + i % 4, colors::Silver, Handler(), colors::Lime); },
             [&] { host.ActivateColorSpot(0, colors::Silver, Handler(), colors::Silver); }},
            {QStringLiteral("a digit on a white card"), [] {},
             [&](int i) {
                 host.SetWhiteCard(card, colors::White);
                 host.ShowDigit(0, QString::number(1 + i % 9), card, Handler(), colors::WindowText);
             },
             [] {}},
        };
        for (const auto& stimulus : stimuli) {
            host.ClearScreen();
            stimulus.setUp();
            std::vector<double> wholeUs, changedUs;
            for (int i = 0; i < 120; ++i) {
                stimulus.hide();
                // A test waits between stimuli, and so does the window: what it prepares while
                // waiting is done.
                QElapsedTimer waiting;
                waiting.start();
                while (waiting.elapsed() < 10) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                (i % 2 ? changedUs : wholeUs).push_back(frame([&] { stimulus.show(i); }, i % 2 == 0));
            }
            const bench::Summary w = bench::Summary::of(wholeUs), c = bench::Summary::of(changedUs);
            bench::print(QStringLiteral("The frame showing %1 takes %2 us drawn whole (median of %3; max %4 us), %5 us drawn only "
                                        "where it changed (max %6 us): %7 times as fast")
                             .arg(stimulus.what)
                             .arg(bench::us(w.p50))
                             .arg(w.n)
                             .arg(bench::us(w.max))
                             .arg(bench::us(c.p50))
                             .arg(bench::us(c.max))
                             .arg(w.p50 / std::max(1.0, c.p50), 0, 'f', 1));
        }
        host.ClearScreen();
        station.showTestScreen(Handler(), still);
    }
    QString note;
    const bool fifoAllowed = InterfacePriority::raise(note);
    InterfacePriority::lower();
    const Withheld withheld = withheldTime(fifoAllowed);
    bench::print(QStringLiteral("Machine check: a spinning %1 thread was kept off the processor for %2 ms of %3 ms "
                                "(longest %4 ms); %5")
                     .arg(fifoAllowed ? QStringLiteral("real-time") : QStringLiteral("normal"))
                     .arg(withheld.lostMs, 0, 'f', 1)
                     .arg(withheld.ofMs, 0, 'f', 0)
                     .arg(withheld.longestMs, 0, 'f', 1)
                     .arg(note));
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6  %7")
                     .arg(QStringLiteral("load"), -9)
                     .arg(QStringLiteral("thread"), -8)
                     .arg(QStringLiteral("p50"), 6)
                     .arg(QStringLiteral("p99"), 6)
                     .arg(QStringLiteral("max"), 7)
                     .arg(QStringLiteral("early"), 6)
                     .arg(QStringLiteral("machine check (waited: the timing thread)")));
    for (bool fifo : {false, true}) {
        if (fifo && !fifoAllowed) continue;
        bench::MachineCheck check;
        check.start();
        const std::vector<double> late = bareSleeps(count / 2, fifo, random);
        check.stop();
        const bench::Summary s = bench::Summary::of(late);
        const long early = std::count_if(late.begin(), late.end(), [](double v) { return v < 0; });
        bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6  %7  bare kernel sleeps, no event loop")
                         .arg(QStringLiteral("idle"), -9)
                         .arg(fifo ? QStringLiteral("fifo 10") : QStringLiteral("normal"), -8)
                         .arg(bench::us(s.p50), 6)
                         .arg(bench::us(s.p99), 6)
                         .arg(bench::us(s.max), 7)
                         .arg(early, 6)
                         .arg(check.text()));
    }
    QTemporaryDir packingDir;
    bool sessionMade = false;
    for (const bench::Row& row : rows) {
        bench::Mp3Encoding encoder;
        bench::PackingLoad packing;
        if (row.load == QLatin1String("pack")) {
            QString problem;
            if (!sessionMade && !(sessionMade = bench::makeSessionFiles(packingDir.path(), problem))) {
                bench::print(QStringLiteral("pack skipped: %1").arg(problem));
                continue;
            }
            packing.start(packingDir.path());
            QThread::msleep(300);
        } else if (row.load != QLatin1String("idle")) {
            QString problem;
            if (!encoder.start(row.load == QLatin1String("mp3-low") ? 19 : 0, problem)) {
                bench::print(QStringLiteral("%1 skipped: %2").arg(row.load, problem));
                continue;
            }
            QThread::msleep(300);  // let the encoder reach full speed
        }
        if (row.fifo) {
            QString note;
            if (!InterfacePriority::raise(note)) {
                bench::print(QStringLiteral("%1 fifo skipped: %2").arg(row.load, note));
                continue;
            }
        }
        const Measured m = measure(station, count, chains, random);
        InterfacePriority::lower();
        const bool loadHeld = row.load == QLatin1String("idle") || row.load == QLatin1String("pack") || encoder.running();
        encoder.stop();
        packing.stop();
        const bench::Summary s = bench::Summary::of(m.lateUs);
        const long early = std::count_if(m.lateUs.begin(), m.lateUs.end(), [](double v) { return v < 0; });
        bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6  %7%8")
                         .arg(row.load, -9)
                         .arg(m.scheduling, -8)
                         .arg(bench::us(s.p50), 6)
                         .arg(bench::us(s.p99), 6)
                         .arg(bench::us(s.max), 7)
                         .arg(early, 6)
                         .arg(m.machine)
                         .arg(loadHeld ? QString() : QStringLiteral("  (the encoder stopped early)")));
    }
    return 0;
}
