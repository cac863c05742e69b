#pragma once
// What the timing benchmarks share: summary statistics of a sample, the machine's load while
// a figure is taken, a background MP3 encoder to load the other core, the interface thread's
// scheduling class, and the lines of the printed report. Header-only: every bench/*.cpp is
// its own program.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// Mean, standard deviation and nearest-rank percentiles of a sample (any unit).
struct Summary {
    size_t n = 0;
    double mean = 0, sd = 0, min = 0, p50 = 0, p99 = 0, max = 0;

    static Summary of(std::vector<double> v) {
        Summary s;
        s.n = v.size();
        if (v.empty()) return s;
        std::sort(v.begin(), v.end());
        s.mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
        double sq = 0;
        for (double x : v) sq += (x - s.mean) * (x - s.mean);
        s.sd = v.size() > 1 ? std::sqrt(sq / double(v.size() - 1)) : 0.0;
        s.min = v.front();
        s.max = v.back();
        s.p50 = rank(v, 0.50);
        s.p99 = rank(v, 0.99);
        return s;
    }

private:
    static double rank(const std::vector<double>& sorted, double q) {
        const size_t r = size_t(std::ceil(q * double(sorted.size())));
        return sorted[std::clamp<size_t>(r, 1, sorted.size()) - 1];
    }
};

// The whole machine's CPU use between two readings of /proc/stat, and the load average.
class MachineLoad {
public:
    MachineLoad() { read(busy0_, total0_); }

    // Percent of all cores busy since construction (every process on the machine).
    double busyPercent() const {
        unsigned long long busy = 0, total = 0;
        read(busy, total);
        return total > total0_ ? 100.0 * double(busy - busy0_) / double(total - total0_) : 0.0;
    }
    static double loadAverage1() {
        std::ifstream f("/proc/loadavg");
        double l = 0;
        f >> l;
        return l;
    }

private:
    static void read(unsigned long long& busy, unsigned long long& total) {
        std::ifstream f("/proc/stat");
        std::string cpu;
        f >> cpu;
        unsigned long long v[10] = {};
        for (auto& x : v) f >> x;
        total = 0;
        for (auto x : v) total += x;
        busy = total - v[3] - v[4];  // less idle and iowait
    }
    unsigned long long busy0_ = 0, total0_ = 0;
};

// A real MP3 encoder (ffmpeg with LAME, one thread) running flat out beside the benchmark,
// as packing a session's recordings does. `niceness` 19 runs it as low-priority work.
class Mp3Encoding {
public:
    bool start(int niceness, QString& problem) {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) {
            problem = QStringLiteral("ffmpeg is not installed, so no MP3 encoding load can be started");
            return false;
        }
        QStringList args{QStringLiteral("-n"), QString::number(niceness), ffmpeg};
        args << QStringLiteral("-nostdin") << QStringLiteral("-loglevel") << QStringLiteral("error")
             << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=44100") << QStringLiteral("-threads")
             << QStringLiteral("1") << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-c:a")
             << QStringLiteral("libmp3lame") << QStringLiteral("-b:a") << QStringLiteral("64k")
             << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("nice"), args);
        if (!process_.waitForStarted(5000)) {
            problem = QStringLiteral("the MP3 encoder did not start: %1").arg(process_.errorString());
            return false;
        }
        return true;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    ~Mp3Encoding() { stop(); }

private:
    QProcess process_;
};

// Puts a thread of this process (by kernel thread id; 0 is the caller) in the real-time FIFO
// class at `priority`, or back in the normal class when `priority` is 0. For the benchmarks'
// own measuring threads; the interface thread's class is InterfacePriority's.
inline bool setThreadScheduling(pid_t tid, int priority) {
    sched_param p{};
    p.sched_priority = priority;
    return sched_setscheduler(tid, priority > 0 ? SCHED_FIFO : SCHED_OTHER, &p) == 0;
}

// The calling thread's scheduling class, as a short word for the report.
inline QString schedulingOfThisThread() {
    sched_param p{};
    sched_getparam(0, &p);
    switch (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) {
    case SCHED_FIFO: return QStringLiteral("fifo %1").arg(p.sched_priority);
    case SCHED_RR: return QStringLiteral("rr %1").arg(p.sched_priority);
    case SCHED_IDLE: return QStringLiteral("idle");
    case SCHED_BATCH: return QStringLiteral("batch");
    default: return QStringLiteral("normal");
    }
}

inline QString us(double v) { return QString::number(v, 'f', 0); }
inline QString ms(double vUs) { return QString::number(vUs / 1000.0, 'f', 3); }

inline void print(const QString& line) {
    QTextStream out(stdout);
    out << line << Qt::endl;
}

// One row of a benchmark table: the machine's load while measuring ("idle", "mp3",
// "mp3-low" the encoder at low priority, or "pack" the station packing a session) and whether the interface thread runs real-time.
struct Row {
    QString load;
    bool fifo = false;
};

// Parses rows given as "load[:normal|fifo],..."; false when one is not understood.
inline bool parseRows(const QString& text, std::vector<Row>& rows) {
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const QString load = parts.value(0), thread = parts.value(1, QStringLiteral("normal"));
        if ((load != QLatin1String("idle") && load != QLatin1String("mp3") && load != QLatin1String("mp3-low") &&
             load != QLatin1String("pack")) ||
            (thread != QLatin1String("normal") && thread != QLatin1String("fifo")))
            return false;
        rows.push_back({load, thread == QLatin1String("fifo")});
    }
    return !rows.empty();
}

}  // namespace bench
