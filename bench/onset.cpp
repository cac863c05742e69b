// Stimulus onset as an independent observer sees it (bench/screenwatch.h reads the X server's
// framebuffer at a few kHz), for the real test window under an X server, idle and under MP3
// encoding, and for the peer (jsPsych in Chromium with a window on the same X server):
//  - a choice-reaction target lit and a digit-span digit shown, each as the steps show them
//    (the host's operations, then the step's "shown" moment): the lag from that moment to the
//    observed change, and the onset the window recorded minus the observed one;
//  - the peer's recorded onset (the moment its plugin starts timing) minus the observed one;
//  - end to end: the observer presses a known time after the observed onset; the response time
//    recorded minus that true response time, ours and the peer's. Ours is also given as it was
//    timed before the window reported onsets (from the step's "shown" moment).
//
//   bench_onset [--trials N] [--loads idle,mp3] [--fifo] [--no-peer]
// --fifo puts the interface thread in the real-time class, as the station program asks for at
// start; the rows say which class it ran in.
// Needs an X display (./do bench starts Xvfb) with MIT-SHM and XTest.

#include "benchstation.h"
#include "benchsupport.h"
#include "peerrunner.h"
#include "window/interfacepriority.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonObject>

#include <optional>
#include <random>

#include "screenwatch.h"  // last: Xlib's macros

namespace {

// One stimulus as the station timed it (monotonic microseconds).
struct Shown {
    qint64 shownUs = 0;                   // the step's "shown" moment
    std::optional<qint64> recordedUs;     // the onset the window reported
    std::optional<qint64> answeredRtUs;   // the response time recorded, from the onset
    std::optional<qint64> fromRequestUs;  // the same answer timed from the "shown" moment
};

// What one row of stimuli gave.
struct Figures {
    std::vector<double> lagUs;        // observed onset minus the "shown" moment
    std::vector<double> recordedUs;   // recorded onset minus observed onset
    std::vector<double> rtErrorUs;    // recorded RT minus true RT
    std::vector<double> rtWholeMsUs;  // the same, the recorded RT in whole ms as results keep it
    std::vector<double> requestErrorUs;  // recorded from the "shown" moment, minus true RT
    int unseen = 0;                   // stimuli the observer saw no change for
    int coarse = 0;                   // stimuli it could not place closely enough
    std::vector<double> boundUs;      // how closely each observed onset is placed (+-)
    double readsPerSecond = 0;
};

using Watch = bench::ScreenWatch;

constexpr qint64 kCoarsestBoundUs = 1000;

// The first change the observer saw at or after `fromUs` and before `toUs` (away from the first
// picture only, when `away`).
std::optional<Watch::Change> changeBetween(const std::vector<Watch::Change>& changes, qint64 fromUs, qint64 toUs,
                                           bool away) {
    for (const Watch::Change& c : changes)
        if (c.atUs + c.boundUs >= fromUs && c.atUs < toUs && (!away || c.away)) return c;
    return std::nullopt;
}

// Matches what the station timed with what the observer saw and what it pressed.
void tally(const std::vector<Shown>& shown, const std::vector<Watch::Change>& changes,
           const std::vector<Watch::Press>& presses, bool away, Figures& f) {
    for (size_t i = 0; i < shown.size(); ++i) {
        const qint64 next = i + 1 < shown.size() ? shown[i + 1].shownUs : std::numeric_limits<qint64>::max();
        const auto seen = changeBetween(changes, shown[i].shownUs, next, away);
        if (!seen) {
            ++f.unseen;
            continue;
        }
        // A change the observer saw only after its own reads were held up says nothing to a
        // millisecond.
        if (seen->boundUs > kCoarsestBoundUs) {
            ++f.coarse;
            continue;
        }
        f.lagUs.push_back(double(seen->atUs - shown[i].shownUs));
        f.boundUs.push_back(double(seen->boundUs));
        if (shown[i].recordedUs) f.recordedUs.push_back(double(*shown[i].recordedUs - seen->atUs));
        if (!shown[i].answeredRtUs) continue;
        for (const Watch::Press& p : presses) {
            if (p.onsetUs != seen->atUs) continue;
            const qint64 trueRt = p.sentUs - p.onsetUs;
            f.rtErrorUs.push_back(double(*shown[i].answeredRtUs - trueRt));
            f.rtWholeMsUs.push_back(double(*shown[i].answeredRtUs / 1000 * 1000 - trueRt));
            f.requestErrorUs.push_back(double(*shown[i].fromRequestUs - trueRt));
        }
    }
}

QRect onScreen(bench::Station& station, const QRect& windowRect) {
    return QRect(station.window().mapToGlobal(windowRect.topLeft()), windowRect.size());
}

QRect pixelsOf(bench::Station& station, const PercentRect& r) {
    const QSize s = station.host().model().size;
    return QRect(QPoint(r.Left * s.width() / 100, r.Top * s.height() / 100),
                 QPoint(r.Right * s.width() / 100 - 1, r.Bottom * s.height() / 100 - 1));
}

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs `trials` stimuli: `show` puts one on the screen and, when `answered`, the observer
// presses it `wanted` after its observed onset. `prepare` sets the screen up first.
struct StimulusRow {
    QString name;
    std::function<void(bench::Station&)> prepare;
    std::function<QRect(bench::Station&)> probe;       // screen pixels
    std::function<void(bench::Station&, int trial, Handler onAnswer)> show;
    bool answered = false;
};

bool runRow(bench::Station& station, bench::XLibrary& x, const StimulusRow& row, int trials, bench::MachineCheck& check,
            Figures& f, QString& problem) {
    QtScheduler& clock = station.scheduler();
    MulBase& host = station.host();
    const qint64 toMonotonic = bench::monotonicNowUs() - clock.now();
    host.ClearScreen();
    row.prepare(station);
    settle(300);

    Watch watch(x);
    if (!watch.start(row.probe(station), problem)) return false;
    std::mt19937 wantedRandom(811);
    std::uniform_int_distribution<qint64> wanted(100000, 250000);
    if (row.answered) watch.answer(Watch::Answer::PressAtDue, [&] { return wanted(wantedRandom); });

    std::mt19937 gapRandom(5417);
    std::uniform_int_distribution<int> gapMs(300, 600);
    std::vector<Shown> shown;
    std::shared_ptr<const StimulusOnset> stimulus;
    QEventLoop loop;
    TimerId pending = 0;
    std::function<void()> next;
    auto finish = [&] {
        clock.kill(pending);
        if (stimulus && stimulus->onScreenUs) shown.back().recordedUs = *stimulus->onScreenUs + toMonotonic;
        stimulus.reset();
        if (int(shown.size()) >= trials) loop.quit();
        else pending = clock.start(gapMs(gapRandom), next, false);
    };
    Handler onAnswer(nullptr, [&](QObject*) {
        if (!stimulus || shown.back().answeredRtUs) return;
        shown.back().answeredRtUs = host.inputTime() - host.onsetOf(*stimulus);
        shown.back().fromRequestUs = host.inputTime() - stimulus->shownUs;
        host.ActivateColorSpot(0, colors::Black, Handler(), colors::Black);  // as the task puts its target out
        clock.kill(pending);
        pending = clock.start(60, finish, false);  // the press's release is sent by then
    });
    next = [&] {
        row.show(station, int(shown.size()), onAnswer);
        stimulus = host.stimulusShown();
        shown.push_back({stimulus->shownUs + toMonotonic, {}, {}, {}});
        // Unanswered stimuli stay up for a while; answered ones until the press, or give up.
        pending = clock.start(row.answered ? 3000 : 400, finish, false);
    };
    check.start();
    pending = clock.start(200, next, false);
    loop.exec();
    check.stop();
    clock.kill(pending);
    settle(100);
    watch.stop();
    tally(shown, watch.takeChanges(), watch.takePresses(), row.answered, f);
    f.readsPerSecond = watch.readsPerSecond();
    host.ActivateColorSpot(0, colors::Black, Handler(), colors::Black);
    host.ClearScreen();
    return true;
}

// The choice-reaction screen: four dark targets and the white base; the second target is lit.
StimulusRow choiceTarget() {
    static const PercentRect targets[4] = {{12, 30, 22, 45}, {34, 20, 44, 35}, {56, 20, 66, 35}, {78, 30, 88, 45}};
    StimulusRow row;
    row.name = QStringLiteral("target");
    row.answered = true;
    row.prepare = [](bench::Station& s) {
        s.host().SetColorSpots(targets[0], targets[1], targets[2], targets[3], colors::Black);
        s.host().SetPurpleSpot({45, 80, 55, 95}, colors::White, Handler(), Handler());
    };
    row.probe = [](bench::Station& s) {
        const QRect spot = onScreen(s, s.host().model().greenSpot.bounds());
        return QRect(spot.center() - QPoint(4, 4), QSize(8, 8));
    };
    row.show = [](bench::Station& s, int, Handler onAnswer) {
        s.host().ActivateColorSpot(2, colors::Black, std::move(onAnswer), colors::Lime);
    };
    return row;
}

// Digit span's presentation: a white card with one digit after another on it.
StimulusRow digitSpanDigit() {
    static const PercentRect card{40, 5, 60, 35};
    static const QString digits = QStringLiteral("394172586");
    StimulusRow row;
    row.name = QStringLiteral("digit");
    row.prepare = [](bench::Station& s) {
        s.host().SetWhiteCard(card, colors::White);
        s.host().ShowDigit(0, digits.right(1), card, Handler(), colors::WindowText);
    };
    row.probe = [](bench::Station& s) {
        // A band through the middle of the digit: any two digits differ there.
        const QRect r = onScreen(s, pixelsOf(s, card));
        return QRect(r.left() + r.width() / 4, r.center().y() - 3, r.width() / 2, 6);
    };
    row.show = [](bench::Station& s, int trial, Handler) {
        s.host().SetWhiteCard(card, colors::White);
        s.host().ShowDigit(0, digits.mid(trial % digits.size(), 1), card, Handler(), colors::WindowText);
    };
    return row;
}

// The peer in Chromium with a window on the same X server (bench/peer/run --onset): it shows a
// black square at the middle of the screen per trial and reports each onset it recorded and each
// response time, on the monotonic clock.
class PeerOnsets {
public:
    bool run(bench::XLibrary& x, int trials, bench::MachineCheck& check, Figures& f, QString& about,
             QString& problem) {
        if (!runner_.start({QStringLiteral("--onset"), QStringLiteral("--trials"), QString::number(trials)}, problem))
            return false;
        const QJsonObject ready = runner_.nextLine(10 * 60 * 1000);  // the first time installs its packages
        if (!ready.value(QStringLiteral("ready")).toBool()) {
            problem = bench::PeerRunner::why(ready);
            return false;
        }
        const QPoint centre(ready.value(QStringLiteral("x")).toInt(), ready.value(QStringLiteral("y")).toInt());
        Watch watch(x);
        if (!watch.start(QRect(centre - QPoint(4, 4), QSize(8, 8)), problem)) return false;
        std::mt19937 wantedRandom(911);
        std::uniform_int_distribution<qint64> wanted(150000, 350000);
        // jsPsych's buttons answer on the click, which a release completes.
        watch.answer(Watch::Answer::ReleaseAtDue, [&] { return wanted(wantedRandom); });
        check.start();
        runner_.go();
        std::vector<Shown> shown;
        QJsonObject line;
        while ((line = runner_.nextLine(60 * 1000)).contains(QStringLiteral("trial"))) {
            Shown s;
            s.recordedUs = qint64(line.value(QStringLiteral("onsetUs")).toDouble());
            // The page's onset is its own "shown" moment; its trial is matched from 5 ms before
            // it, as the page may note it a little after the pixels changed.
            s.shownUs = *s.recordedUs - 5000;
            s.answeredRtUs = qint64(line.value(QStringLiteral("rt")).toDouble() * 1000);
            if (line.value(QStringLiteral("clickAtUs")).isDouble())
                s.fromRequestUs = qint64(line.value(QStringLiteral("clickAtUs")).toDouble()) - *s.recordedUs;
            shown.push_back(s);
        }
        check.stop();
        watch.stop();
        if (!line.contains(QStringLiteral("peer"))) {
            problem = bench::PeerRunner::why(line);
            return false;
        }
        tally(shown, watch.takeChanges(), watch.takePresses(), true, f);
        f.readsPerSecond = watch.readsPerSecond();
        about = QStringLiteral("%1 in %2; the page's clock matched to ours within +-%3 us, moved %4 us during the run")
                    .arg(line.value(QStringLiteral("peer")).toString(), line.value(QStringLiteral("browser")).toString())
                    .arg(line.value(QStringLiteral("clockBoundUs")).toInt())
                    .arg(line.value(QStringLiteral("clockDriftUs")).toInt());
        runner_.waitForEnd(30000);
        return true;
    }

private:
    bench::PeerRunner runner_;
};

void printRow(const QString& who, const QString& stimulus, const QString& load, const QString& measure,
              const std::vector<double>& v, const QString& machine) {
    if (v.empty()) return;
    const bench::Summary s = bench::Summary::of(v);
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10")
                     .arg(who, -10)
                     .arg(stimulus, -7)
                     .arg(load, -11)
                     .arg(measure, -26)
                     .arg(s.n, 4)
                     .arg(bench::ms(s.p50), 7)
                     .arg(bench::ms(s.sd), 7)
                     .arg(bench::ms(s.p99), 7)
                     .arg(bench::ms(s.max), 7)
                     .arg(machine));
}

void printFigures(const QString& who, const QString& stimulus, const QString& load, const Figures& f,
                  const QString& machine, bool peer) {
    printRow(who, stimulus, load, peer ? QStringLiteral("(its onset is its request)") : QStringLiteral("shown -> observed onset"),
             peer ? std::vector<double>{} : f.lagUs, machine);
    printRow(who, stimulus, load, QStringLiteral("recorded - observed onset"), f.recordedUs, machine);
    printRow(who, stimulus, load, peer ? QStringLiteral("RT error (whole ms)") : QStringLiteral("RT error"), f.rtErrorUs,
             machine);
    if (!peer) printRow(who, stimulus, load, QStringLiteral("RT error (whole ms)"), f.rtWholeMsUs, machine);
    printRow(who, stimulus, load, peer ? QStringLiteral("RT error (unrounded)") : QStringLiteral("RT error, timed from shown"),
             f.requestErrorUs, machine);
    const bench::Summary bound = bench::Summary::of(f.boundUs);
    bench::print(QStringLiteral("%1 %2 %3 observer: %4 reads/s; onsets placed within +-%5 ms (p50), +-%6 ms (max)%7%8")
                     .arg(QString(), -10)
                     .arg(stimulus, -7)
                     .arg(load, -11)
                     .arg(f.readsPerSecond, 0, 'f', 0)
                     .arg(bench::ms(bound.p50), bench::ms(bound.max))
                     .arg(f.unseen ? QStringLiteral(", %1 stimuli not seen to change").arg(f.unseen) : QString())
                     .arg(f.coarse ? QStringLiteral(", %1 placed no closer than +-1 ms left out").arg(f.coarse)
                                   : QString()));
}

}  // namespace

int main(int argc, char** argv) {
    bench::XLibrary x;
    if (!x.loadForBenchmark(QStringLiteral("Stimulus onset"))) return 0;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    int trials = 100;
    bool peer = true, fifo = false;
    QStringList loads{QStringLiteral("idle"), QStringLiteral("mp3")};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--trials") && i + 1 < args.size())
            trials = args[++i].toInt();
        else if (args[i] == QLatin1String("--loads") && i + 1 < args.size())
            loads = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--no-peer"))
            peer = false;
        else if (args[i] == QLatin1String("--fifo"))
            fifo = true;
        else
            trials = -1;
    }
    const bool loadsKnown = std::all_of(loads.begin(), loads.end(), [](const QString& l) {
        return l == QLatin1String("idle") || l == QLatin1String("mp3");
    });
    if (trials < 10 || loads.isEmpty() || !loadsKnown) {
        bench::print(QStringLiteral("usage: bench_onset [--trials N>=10] [--loads idle,mp3] [--fifo] [--no-peer]"));
        return 2;
    }

    bench::Station station;
    station.present();
    const pid_t interfaceThread = pid_t(gettid());
    if (fifo) {
        QString note;
        if (!InterfacePriority::raise(note)) bench::print(QStringLiteral("--fifo: %1").arg(note));
    }
    const QString thread = bench::schedulingOfThisThread();
    bench::print(QStringLiteral("Stimulus onset seen by an observer reading the X server's framebuffer, %1 stimuli per "
                                "row; RT: a press %2 after the observed onset; milliseconds")
                     .arg(trials)
                     .arg(QStringLiteral("100..250 ms (ours), 150..350 ms (peer, a click)")));
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10")
                     .arg(QStringLiteral("who"), -10)
                     .arg(QStringLiteral("shows"), -7)
                     .arg(QStringLiteral("load/thread"), -11)
                     .arg(QStringLiteral("measure"), -26)
                     .arg(QStringLiteral("n"), 4)
                     .arg(QStringLiteral("p50"), 7)
                     .arg(QStringLiteral("sd"), 7)
                     .arg(QStringLiteral("p99"), 7)
                     .arg(QStringLiteral("max"), 7)
                     .arg(QStringLiteral("machine check (waited: our interface thread)")));
    for (const QString& load : loads) {
        bench::Mp3Encoding encoder;
        if (load == QLatin1String("mp3")) {
            QString why;
            if (!encoder.start(0, why)) {
                bench::print(QStringLiteral("mp3 skipped: %1").arg(why));
                continue;
            }
            settle(300);
        }
        for (const StimulusRow& row : {choiceTarget(), digitSpanDigit()}) {
            Figures f;
            bench::MachineCheck check(interfaceThread);
            QString why;
            if (!runRow(station, x, row, trials, check, f, why)) {
                bench::print(QStringLiteral("Tessivolta %1 %2 skipped: %3").arg(row.name, load, why));
                continue;
            }
            printFigures(QStringLiteral("Tessivolta"), row.name, load + QLatin1Char('/') + thread, f, check.text(), false);
        }
        if (peer) {
            // The peer's window is shown alone: ours steps aside while it runs.
            station.window().hide();
            settle(300);
            Figures f;
            bench::MachineCheck check;
            QString about, why;
            PeerOnsets thePeer;
            if (thePeer.run(x, trials, check, f, about, why)) {
                printFigures(QStringLiteral("jsPsych"), QStringLiteral("square"), load + QStringLiteral("/normal"), f, check.text(), true);
                bench::print(QStringLiteral("  peer: %1").arg(about));
            } else {
                bench::print(QStringLiteral("jsPsych    %1 skipped: %2").arg(load, why));
            }
            station.present();
        }
        if (load != QLatin1String("idle") && !encoder.running()) bench::print(QStringLiteral("  (the encoder stopped early)"));
    }
    return 0;
}
