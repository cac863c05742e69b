// Headless speed and start-up: the station program itself, run as a separate process.
//  - Speed: the full base edition from start to end with a random subject, on virtual time;
//    virtual seconds of battery per real second.
//  - Start-up: each edition loaded and its first frame drawn, headless (drawn into a PNG) and
//    in the real window under X where there is a display; the time from launch to exit and
//    the peak memory (resident set) of the process.
// Every row prints the machine check beside it.
//
// A run of the base edition ends waiting at the next session's initial form (exit status 3):
// the battery was run to its end.
//
//   bench_headless [--program PATH] [--battery DIR] [--repeat N]

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChildRun {
    double seconds = 0;     // launch to exit, real time
    double peakMb = 0;      // peak resident set
    int status = -1;        // exit status, or -1 when it did not exit normally
};

// Runs `program` with `args` (output discarded) and waits for it.
ChildRun runProgram(const QString& program, const QStringList& args) {
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : args) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildRun r;
    if (pid < 0) return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Virtual milliseconds from the first to the last line of a session log ("9h 0m 0s 0ms (0)\t...").
qint64 loggedSpanMs(const QString& logFile) {
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression stamp(QStringLiteral("^(\\d+)h (\\d+)m (\\d+)s (\\d+)ms"));
    qint64 first = -1, last = -1;
    while (!f.atEnd()) {
        const QRegularExpressionMatch m = stamp.match(QString::fromUtf8(f.readLine()));
        if (!m.hasMatch()) continue;
        const qint64 ms = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 +
                           m.captured(3).toLongLong()) * 1000 + m.captured(4).toLongLong();
        if (first < 0) first = ms;
        last = ms;
    }
    return first < 0 ? -1 : last - first;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/app/tessivolta"));
    // bench/run sets the station's battery folder.
    QString battery = qEnvironmentVariable("TESSIVOLTA_BATTERY_DIR");
    int repeat = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            program = args[++i];
        else if (args[i] == QLatin1String("--battery") && i + 1 < args.size())
            battery = args[++i];
        else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = qMax(1, args[++i].toInt());
        else {
            bench::print(QStringLiteral("usage: bench_headless [--program PATH] [--battery DIR] [--repeat N]"));
            return 2;
        }
    }
    if (!QFileInfo(program).isExecutable() || !QFileInfo(battery).isDir()) {
        bench::print(QStringLiteral("Headless speed and start-up: skipped, %1 is not built or the battery folder \"%2\" "
                                    "is missing (give --battery or run through bench/run)")
                         .arg(program, battery));
        return 0;
    }
    QTemporaryDir work;
    // The operator opens a supervised session from the menu (Ctrl+F1) with these answers; the
    // results go out with the demonstration key.
    const QString config = work.filePath(QStringLiteral("station.ini"));
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("[results]\npublic_key=demo\n");
    }
    const QString input = work.filePath(QStringLiteral("answers.txt"));
    {
        QFile f(input);
        f.open(QIODevice::WriteOnly);
        f.write("50 key Ctrl+F1\ndialog TIniForm ok edSubject=S7 lbVersion=2\n");
    }
    // The full battery first: the speed row runs it.
    const QStringList editions{QStringLiteral("TControlFormBase"), QStringLiteral("TControlFormCore"), QStringLiteral("TControlFormStal"),
                               QStringLiteral("TControlFormDemo"), QStringLiteral("TControlFormDemoOnly")};

    bench::print(QStringLiteral("Headless speed: the full base edition, start to end, random subject; best and "
                                "median of %1 runs")
                     .arg(repeat));
    {
        std::vector<double> speeds, seconds;
        qint64 virtualMs = -1;
        int status = 0;
        double peak = 0;
        bench::MachineCheck check;
        for (int i = 0; i < repeat; ++i) {
            // A fresh data folder: an unsaved session left by the run before would be offered first.
            const QString data = work.filePath(QStringLiteral("speed%1").arg(i));
            QDir().mkpath(data);
            const QString log = work.filePath(QStringLiteral("speed%1.log").arg(i));
            check.start();
            const ChildRun r = runProgram(program, {QStringLiteral("--headless"), QStringLiteral("--battery"), battery,
                                                    QStringLiteral("--edition"), editions[0], QStringLiteral("--config"),
                                                    config, QStringLiteral("--data-dir"), data,
                                                    QStringLiteral("--input"), input, QStringLiteral("--subject"),
                                                    QStringLiteral("random:%1").arg(7 + i), QStringLiteral("--log"), log});
            check.stop();
            virtualMs = loggedSpanMs(log);
            status = r.status;
            peak = std::max(peak, r.peakMb);
            seconds.push_back(r.seconds);
            if (virtualMs > 0 && r.seconds > 0) speeds.push_back(double(virtualMs) / 1000.0 / r.seconds);
            QDir(data).removeRecursively();
        }
        const bench::Summary s = bench::Summary::of(speeds), t = bench::Summary::of(seconds);
        bench::print(QStringLiteral("  %1 virtual s in %2 s real (median): %3x real time (best %4x); peak %5 MB; "
                                    "exit status %6   [%7]")
                         .arg(double(virtualMs) / 1000.0, 0, 'f', 1)
                         .arg(t.p50, 0, 'f', 3)
                         .arg(s.p50, 0, 'f', 0)
                         .arg(s.max, 0, 'f', 0)
                         .arg(peak, 0, 'f', 1)
                         .arg(status)
                         .arg(check.text()));
    }

    bench::print(QStringLiteral("Start-up to the first frame: launch until exit right after it, median of %1; peak "
                                "resident memory")
                     .arg(repeat));
    const bool window = !qEnvironmentVariableIsEmpty("DISPLAY");
    for (const QString& edition : editions) {
        for (bool headless : {true, false}) {
            if (!headless && !window) continue;
            std::vector<double> seconds;
            double peak = 0;
            int status = 0;
            bench::MachineCheck check;
            for (int i = 0; i < repeat; ++i) {
                QStringList a{QStringLiteral("--battery"), battery, QStringLiteral("--edition"), edition,
                              QStringLiteral("--config"), config, QStringLiteral("--data-dir"), work.path()};
                if (headless)
                    a << QStringLiteral("--headless") << QStringLiteral("--screenshot")
                      << QStringLiteral("0:") + work.filePath(QStringLiteral("first.png")) << QStringLiteral("--run-for")
                      << QStringLiteral("0");
                else  // the window is shown and its first frame drawn before the 1 ms timer ends the run
                    a << QStringLiteral("--run-for") << QStringLiteral("0.001");
                if (!headless) qputenv("QT_QPA_PLATFORM", "xcb");
                check.start();
                const ChildRun r = runProgram(program, a);
                check.stop();
                qunsetenv("QT_QPA_PLATFORM");
                seconds.push_back(r.seconds);
                peak = std::max(peak, r.peakMb);
                status = r.status;
            }
            const bench::Summary t = bench::Summary::of(seconds);
            bench::print(QStringLiteral("  %1 %2 %3 s (min %4)  peak %5 MB  exit %6   [%7]")
                             .arg(edition, -20)
                             .arg(headless ? QStringLiteral("headless") : QStringLiteral("window"), -9)
                             .arg(t.p50, 6, 'f', 3)
                             .arg(t.min, 0, 'f', 3)
                             .arg(peak, 6, 'f', 1)
                             .arg(status)
                             .arg(check.text()));
        }
    }
    return 0;
}
