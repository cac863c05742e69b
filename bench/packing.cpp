// Packing a session: the battery's full set of recordings (generated speech) compressed to
// MP3 and packed by the station, against the `lame` command line run file by file on the
// same recordings, in one run. The ratio is the command line's time over ours. The command
// line runs at the niceness of the station's packing threads (10), so that on a busy machine
// both get the same share of the processors.
//
//   bench_packing [--rounds N]

#include "benchsupport.h"
#include "packingload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

namespace {

// Times one package::write of the whole folder into session.pmb in wall-clock seconds. A failure
// only sets problem, and the elapsed time is still returned, so the caller checks problem after
// the round.
double packOnce(const QString& dir, QString& problem) {
    QElapsedTimer t;
    t.start();
    const ErrorOr<void> written = package::write(dir, QDir(dir).filePath(QStringLiteral("session.pmb")));
    if (!written) problem = written.error();
    return double(t.nsecsElapsed()) / 1e9;
}

// Encodes each WAV with its own lame process through nice -n 10: mono ("-m m") at 64 kbit/s ("-b
// 64"). The outputs get a cli- prefix on the package::recordName name. Any failure names the last
// file that failed, but the loop goes on, so every file is still timed.
double lameOnce(const QString& lame, const QString& dir, QString& problem) {
    QElapsedTimer t;
    t.start();
    for (const QString& name : package::transmissionList()) {
        // The list also holds a session's text files, which have nothing to encode.
        if (!name.endsWith(QLatin1String(".wav"))) continue;
        const QString wav = QDir(dir).filePath(name);
        const QString mp3 = QDir(dir).filePath(QStringLiteral("cli-") + package::recordName(name));
        const QStringList args{QStringLiteral("-n"), QStringLiteral("10"), lame, QStringLiteral("--quiet"),
                               QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-b"), QStringLiteral("64"),
                               wav, mp3};
        // QProcess::execute returns the exit code, or a negative value when nice cannot start or
        // crashes, so anything but 0 counts as a failure.
        if (QProcess::execute(QStringLiteral("nice"), args) != 0)
            problem = QStringLiteral("lame failed for %1").arg(name);
    }
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 3;
    const QStringList args = app.arguments();
    // Only "--rounds N" is accepted; anything else prints the usage line and exits with 2. A
    // non-numeric N converts to 0, and max gives at least one round, so "--rounds x" runs once.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = std::max(1, args[++i].toInt());
        } else {
            bench::print(QStringLiteral("usage: bench_packing [--rounds N]"));
            return 2;
        }
    }
    // A missing lame is a skip with exit 0, not a failure, since there would be nothing to compare
    // against.
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty()) {
        bench::print(QStringLiteral("Packing skipped: the lame command line is not installed (apt-get install lame)"));
        return 0;
    }
    QTemporaryDir dir;
    QString problem;
    if (!bench::makeSessionFiles(dir.path(), problem)) {
        bench::print(QStringLiteral("Packing skipped: ") + problem);
        return 0;
    }
    qint64 wavBytes = 0;
    for (const QString& name : package::transmissionList())
        if (name.endsWith(QLatin1String(".wav"))) wavBytes += QFileInfo(QDir(dir.path()).filePath(name)).size();
    // The list size less the three text files that makeSessionFiles writes gives the number of
    // recordings.
    bench::print(QStringLiteral("Packing a session: %1 recordings of generated speech, %2 MB of WAV, %3 cores; "
                                "seconds per session (median of %4 rounds, alternating)")
                     .arg(package::transmissionList().size() - 3)
                     .arg(double(wavBytes) / 1e6, 0, 'f', 1)
                     .arg(std::thread::hardware_concurrency())
                     .arg(rounds));
    std::vector<double> ours, cli;
    bench::MachineLoad load;
    // Each round runs the command line first and then the station, so a change in machine load
    // falls on both sides alike. Both vectors grow together, and the loop stops before the next
    // round once either side reports a problem.
    for (int r = 0; r < rounds && problem.isEmpty(); ++r) {
        cli.push_back(lameOnce(lame, dir.path(), problem));
        ours.push_back(packOnce(dir.path(), problem));
    }
    if (!problem.isEmpty()) {
        bench::print(QStringLiteral("Packing failed: ") + problem);
        return 1;
    }
    const bench::Summary o = bench::Summary::of(ours), c = bench::Summary::of(cli);
    // A field width of -34 left-aligns the label in 34 columns; 7 right-aligns each figure.
    bench::print(QStringLiteral("%1 %2 %3").arg(QStringLiteral("what"), -34).arg(QStringLiteral("p50"), 7).arg(QStringLiteral("max"), 7));
    bench::print(QStringLiteral("%1 %2 %3").arg(QStringLiteral("lame command line, file by file"), -34).arg(c.p50, 7, 'f', 2).arg(c.max, 7, 'f', 2));
    bench::print(QStringLiteral("%1 %2 %3").arg(QStringLiteral("station package (encode + pack)"), -34).arg(o.p50, 7, 'f', 2).arg(o.max, 7, 'f', 2));
    // The ratio is the command line's median over the station's, so 12.0 s against 3.0 s prints
    // 4.00. A zero station median prints 0 rather than dividing by it.
    bench::print(QStringLiteral("ratio (command line / station): %1   cpu busy %2%, loadavg %3")
                     .arg(o.p50 > 0 ? c.p50 / o.p50 : 0.0, 0, 'f', 2)
                     .arg(load.busyPercent(), 0, 'f', 0)
                     .arg(bench::MachineLoad::loadAverage1(), 0, 'f', 2));
    return 0;
}
