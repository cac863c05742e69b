// Timer lateness: thousands of one-shot QtScheduler timers of 1..50 ms in the real event loop,
// with the test window showing a screen that repaints every 20 ms. Each timer's lateness is
// its handler's steady-clock time minus the time it was due (start time plus interval).
//
//   bench_timers [--count N] [--rows LOAD:THREAD,...]
//   LOAD is idle, mp3 (an MP3 encoder beside us) or mp3-low (the same at niceness 19);
//   THREAD is normal or fifo (the interface thread in the real-time class).

#include "benchstation.h"
#include "benchsupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <random>

namespace {

struct Row {
    QString load;
    bool fifo = false;
};

struct Measured {
    std::vector<double> lateUs;
    double busy = 0, loadAvg = 0;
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
    std::function<void()> next = [&] {
        if (started >= count) return;
        ++started;
        const int ms = interval(random);
        const qint64 due = s.now() + qint64(ms) * 1000;
        s.start(
            ms,
            [&, due] {
                m.lateUs.push_back(double(s.now() - due));
                if (int(m.lateUs.size()) == count) loop.quit();
                next();
            },
            false);
    };
    bench::MachineLoad load;
    for (int i = 0; i < chains; ++i) next();
    loop.exec();
    m.busy = load.busyPercent();
    m.loadAvg = bench::MachineLoad::loadAverage1();
    m.scheduling = bench::schedulingOfThisThread();
    return m;
}

bool parseRows(const QString& text, std::vector<Row>& rows) {
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const QString load = parts.value(0);
        const QString thread = parts.value(1, QStringLiteral("normal"));
        if ((load != QLatin1String("idle") && load != QLatin1String("mp3") && load != QLatin1String("mp3-low")) ||
            (thread != QLatin1String("normal") && thread != QLatin1String("fifo")))
            return false;
        rows.push_back({load, thread == QLatin1String("fifo")});
    }
    return !rows.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 3000;
    const int chains = 4;
    std::vector<Row> rows;
    QString rowText = QStringLiteral("idle:normal,mp3:normal,mp3-low:normal,idle:fifo,mp3:fifo");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--count") && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rowText = args[++i];
        else {
            bench::print(QStringLiteral("usage: bench_timers [--count N] [--rows idle|mp3|mp3-low:normal|fifo,...]"));
            return 2;
        }
    }
    if (count < 100 || !parseRows(rowText, rows)) {
        bench::print(QStringLiteral("bench_timers: --count must be at least 100 and --rows a list such as idle:normal,mp3:fifo"));
        return 2;
    }

    bench::Station station;
    station.present();
    station.showTestScreen(Handler());
    std::mt19937 random(20240611);

    bench::print(QStringLiteral("Timer lateness: %1 one-shot timers of 1..50 ms per row, %2 at a time, window on %3; "
                                "microseconds late (negative would be early)")
                     .arg(count)
                     .arg(chains)
                     .arg(QGuiApplication::platformName()));
    bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(QStringLiteral("load"), -9)
                     .arg(QStringLiteral("thread"), -8)
                     .arg(QStringLiteral("p50"), 6)
                     .arg(QStringLiteral("p99"), 6)
                     .arg(QStringLiteral("max"), 7)
                     .arg(QStringLiteral("early"), 6)
                     .arg(QStringLiteral("cpu busy"), 9)
                     .arg(QStringLiteral("loadavg"), 8));
    for (const Row& row : rows) {
        bench::Mp3Encoding encoder;
        if (row.load != QLatin1String("idle")) {
            QString problem;
            if (!encoder.start(row.load == QLatin1String("mp3-low") ? 19 : 0, problem)) {
                bench::print(QStringLiteral("%1 skipped: %2").arg(row.load, problem));
                continue;
            }
            QThread::msleep(300);  // let the encoder reach full speed
        }
        if (!bench::setThreadScheduling(0, row.fifo ? 10 : 0)) {
            bench::print(QStringLiteral("%1 %2 skipped: this system refuses real-time scheduling (%3)")
                             .arg(row.load, QStringLiteral("fifo"), QString::fromLocal8Bit(strerror(errno))));
            continue;
        }
        const Measured m = measure(station, count, chains, random);
        bench::setThreadScheduling(0, 0);
        const bool loadHeld = row.load == QLatin1String("idle") || encoder.running();
        encoder.stop();
        const bench::Summary s = bench::Summary::of(m.lateUs);
        const long early = std::count_if(m.lateUs.begin(), m.lateUs.end(), [](double v) { return v < 0; });
        bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8%9")
                         .arg(row.load, -9)
                         .arg(m.scheduling, -8)
                         .arg(bench::us(s.p50), 6)
                         .arg(bench::us(s.p99), 6)
                         .arg(bench::us(s.max), 7)
                         .arg(early, 6)
                         .arg(QStringLiteral("%1%").arg(m.busy, 0, 'f', 0), 9)
                         .arg(m.loadAvg, 8, 'f', 2)
                         .arg(loadHeld ? QString() : QStringLiteral("  (the encoder stopped early)")));
    }
    return 0;
}
