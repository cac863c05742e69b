#pragma once
// What the timing benchmarks share: summary statistics of a sample, the machine check beside
// every figure, a background MP3 encoder to load the other core, the interface thread's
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
#include <unistd.h>
#include <sstream>
#include <string>
#include <time.h>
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

// The machine check printed beside every row: what the rest of the machine did while the
// row's figures were taken, so that a figure from a choked machine is never read as ours.
// Rows measured in several stretches (interleaved with another's) add them up: call start()
// and stop() around each. Figures: the share of all cores busy, the share stolen by the
// virtual machine's host (steal), the highest 1-minute load average seen, and, for a thread
// of ours, how long it waited for a processor while it was ready to run.
class MachineCheck {
public:
    // `thread`: the kernel id of the thread whose waiting is reported; 0 for none.
    explicit MachineCheck(pid_t thread = 0) : thread_(thread) {}

    void start() {
        readStat(busy0_, steal0_, total0_);
        wait0_ = waitedNs(thread_);
    }
    void stop() {
        unsigned long long busy = 0, steal = 0, total = 0;
        readStat(busy, steal, total);
        busy_ += busy - busy0_;
        steal_ += steal - steal0_;
        total_ += total - total0_;
        if (thread_ && wait0_ >= 0) waitUs_ += (waitedNs(thread_) - wait0_) / 1000;
        loadAvg_ = std::max(loadAvg_, loadAverage1());
    }
    // The thread's wait in microseconds (0 without a thread).
    long long waitedUs() const { return waitUs_; }

    QString text() const {
        const double total = total_ > 0 ? double(total_) : 1.0;
        QString t = QStringLiteral("cpu %1% steal %2% load %3")
                        .arg(100.0 * double(busy_) / total, 3, 'f', 0)
                        .arg(100.0 * double(steal_) / total, 0, 'f', 1)
                        .arg(loadAvg_, 0, 'f', 2);
        if (thread_) t += QStringLiteral(" waited %1 ms").arg(double(waitUs_) / 1000.0, 0, 'f', 1);
        return t;
    }

    // The total a thread of this process has waited for a processor so far (ns), or -1.
    static long long waitedNs(pid_t thread) {
        if (!thread) return -1;
        std::ifstream f("/proc/self/task/" + std::to_string(thread) + "/schedstat");
        long long run = 0, wait = -1;
        f >> run >> wait;
        return f ? wait : -1;
    }

private:
    static double loadAverage1() {
        std::ifstream f("/proc/loadavg");
        double l = 0;
        f >> l;
        return l;
    }
    static void readStat(unsigned long long& busy, unsigned long long& steal, unsigned long long& total) {
        std::ifstream f("/proc/stat");
        std::string cpu;
        f >> cpu;
        unsigned long long v[10] = {};
        for (auto& x : v) f >> x;
        total = 0;
        for (int i = 0; i < 8; ++i) total += v[i];  // guest time is counted in user time already
        steal = v[7];
        busy = total - v[3] - v[4] - v[7];  // less idle, iowait and steal
    }
    pid_t thread_;
    unsigned long long busy0_ = 0, steal0_ = 0, total0_ = 0, busy_ = 0, steal_ = 0, total_ = 0;
    long long wait0_ = -1, waitUs_ = 0;
    double loadAvg_ = 0;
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

// The system's monotonic clock (the steady clock, the clock the X server stamps events on), us.
inline qint64 monotonicNowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Waits until `dueUs` on that clock; the last 300 us by spinning, as a sleeping thread wakes late.
inline void sleepUntilUs(qint64 dueUs) {
    const qint64 early = dueUs - 300 - monotonicNowUs();
    if (early > 0) ::usleep(useconds_t(early));
    while (monotonicNowUs() < dueUs) {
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
