// How fast a study is reported: sessions of a full battery's size (a thousand unless told
// otherwise), encoded as the station writes them, read by `tessivolta-tool report` into its
// tables, pages and study page on every core; beside it the baseline of decoding the files
// of the first hundred sessions one by one with `tessivolta-tool decode`, the only way to
// open them before the report existed, as sessions per second. Prints figures, asserts nothing.

#include "benchsupport.h"
#include "results/demokey.h"
#include "results/encodedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <random>
#include <thread>

namespace {

// Both paths are fixed at build time by pasting the build's directory macros onto string literals.
const QString kTool = QStringLiteral(TESSIVOLTA_BINARY_DIR "/tools/tessivolta-tool");
const QString kKey = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/results/data/demo-private-key-NOT-FOR-REAL-USE.pem");

// A session the size of a full battery: scored results of every family and a log of
// screens and touches.
void writeSession(const QString& folder, int n, std::mt19937& random) {
    // The session's hour comes from n: 9 + n % 8 gives 9..16, so n = 10 starts at 11:00:00.
    QStringList results{"TestWelcome\tDate\t05/01/2026", QStringLiteral("TestWelcome\tTime\t%1:00:00").arg(9 + n % 8)};
    // Draws an integer from lo..hi inclusive by modulo and returns it as text; value(3, 9) is 3 +
    // r % 7, so 3..9.
    auto value = [&](int lo, int hi) { return QString::number(lo + int(random() % uint(hi - lo + 1))); };
    for (const char* step : {"VDStest1", "RVDStest1", "SOVMtest1"})
        results << QStringLiteral("%1\tTrialsAttempted\t%2").arg(step, value(6, 12)) << QStringLiteral("%1\tNumberCorrect\t%2").arg(step, value(3, 9))
                << QStringLiteral("%1\tLongestCorrect\t%2").arg(step, value(3, 8));
    for (const char* step : {"TAP1test1", "TAP1test2"})
        for (const char* key : {"ClickCount", "AveragePause", "StdevPause", "MinimalPause", "MaximalPause", "ClickCount1",
                                "AveragePause1", "ClickCount2", "AveragePause2"})
            results << QStringLiteral("%1\t%2\t%3").arg(step, key, value(20, 400));
    // Forty reaction-time lines, keyed by trial index, of 250..900.
    for (int t = 0; t < 40; ++t) results << QStringLiteral("RTtest\t%1\t%2").arg(t).arg(value(250, 900));
    // Thirty trials, each giving a response line and a response-time line.
    for (int t = 1; t <= 30; ++t)
        results << QStringLiteral("STWtest1\tResponse %1\t%2").arg(t).arg(value(1, 2)) << QStringLiteral("STWtest1\tResponseTime %1\t%2").arg(t).arg(value(600, 4000));
    for (const char* step : {"SAT1test1", "SAT2test1"}) {
        results << QStringLiteral("%1\tTimeElapsed\t%2").arg(step, value(20000, 90000)) << QStringLiteral("%1\tErrors\t%2").arg(step, value(0, 6));
        // Per step: 4 attempts × 2 kinds × 5 statistics = 40 lines, plus TimeElapsed, Errors and
        // Timeout.
        for (int k = 1; k <= 4; ++k)
            for (const char* kind : {"Cor", "Err"})
                for (const char* stat : {"Count", "AvgRsp", "StdRsp", "MinRsp", "MaxRsp"})
                    results << QStringLiteral("%1\tAttempt%2%3%4\t%5").arg(step).arg(k).arg(kind, stat, value(0, 3000));
        results << QStringLiteral("%1\tTimeout\tno").arg(step);
    }
    for (int t = 1; t <= 24; ++t) results << QStringLiteral("REC2test1\t%1\t%2").arg(t).arg(random() % 2 ? "yes" : "no");
    results << "TestFinished\tDate\t05/01/2026" << "TestFinished\tTime\t10:00:00";

    QStringList log;
    // The log clock starts at 9:00 in milliseconds and advances by a random gap of 0..399 ms per
    // line.
    qint64 at = 9 * 3600000LL;
    for (int i = 0; i < 4000; ++i) {
        const int gap = int(random() % 400);
        at += gap;
        // Splits the clock into fields. For example, at = 32461234 gives "9h 1m 1s 234ms" followed
        // by the gap in parentheses.
        const QString stamp = QStringLiteral("%1h %2m %3s %4ms (%5)\t").arg(at / 3600000).arg(at / 60000 % 60).arg(at / 1000 % 60).arg(at % 1000).arg(gap);
        // Every 200th line changes frame, alternating RTtitle (i % 400 == 0) and TAP1test1 (i %
        // 400 == 200). The line after each one sets the tapping spot, and every other line is a
        // random touch on a 1024×768 screen.
        if (i % 200 == 0)
            log << stamp + QStringLiteral("Go to frame: \"%1\".").arg(i % 400 ? "TAP1test1" : "RTtitle");
        else if (i % 200 == 1)
            log << stamp + QStringLiteral("SetTappingSpot at 358, 345 of size 307 by 384.");
        else
            log << stamp + QStringLiteral("Touch at (%1, %2).").arg(random() % 1024).arg(random() % 768);
    }
    KeyPool pool;
    // The tag joins n and a 1 or 2 from n's parity, so n = 7 writes results-S7-2.pmtxt and
    // testlog-S7-2.txt.
    const QString tag = QStringLiteral("-S%1-%2").arg(n).arg(1 + n % 2);
    // Both files are encoded with the demonstration public key, which matches kKey, and share one
    // KeyPool.
    EncodeStrings(results, QDir(folder).filePath("results" + tag + ".pmtxt"), DemonstrationPublicKeyText, pool);
    EncodeStrings(log, QDir(folder).filePath("testlog" + tag + ".txt"), DemonstrationPublicKeyText, pool);
}

// Runs the tool once and returns wall-clock seconds, process start included. ok is true only for a
// normal exit with code 0 within ten minutes; the time is returned even when ok is false.
double runSeconds(const QStringList& args, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(kTool, args);
    ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int sessions = 1000;
    QString keep;  // --keep DIR: leave the study and its report there to look at
    const QStringList args = app.arguments();
    // Arguments are read as flag-value pairs. A trailing flag without a value and any unknown
    // argument are ignored, and --sessions is at least 1.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--sessions") sessions = std::max(1, args[i + 1].toInt());
        if (args[i] == "--keep") keep = args[i + 1];
    }

    QTemporaryDir temporary;
    // With --keep the study and its output stay in that folder; otherwise they go with the
    // temporary directory when main returns.
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);
    const QString study = dir.filePath("study");
    QDir().mkpath(study);
    // A fixed seed makes every run generate the same sessions.
    std::mt19937 random(20261213);
    for (int n = 0; n < sessions; ++n) writeSession(study, n, random);

    // Each MachineCheck brackets only its own timed part, so the two rows report the machine as
    // each side saw it.
    bench::MachineCheck reportMachine;
    reportMachine.start();
    bool reported = false;
    const double report = runSeconds({"report", "--key", kKey, "--out", dir.filePath("out"), study}, reported);
    reportMachine.stop();

    // The baseline opens two files per session, a process each: timed on a sample.
    const int sampled = std::min(sessions, 100);
    bench::MachineCheck decodeMachine;
    decodeMachine.start();
    bool decoded = true;
    double decode = 0;
    // Files are sorted by name, and the first 2 × sampled are decoded one process each, with their
    // times summed.
    const QStringList files = QDir(study).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files.mid(0, 2 * sampled)) {
        bool ok = false;
        decode += runSeconds({"decode", QDir(study).filePath(file), "--key", kKey}, ok);
        // Once any decode fails, decoded stays false.
        decoded = decoded && ok;
    }
    decodeMachine.stop();

    bench::print(QStringLiteral("Study report: %1 sessions of ~430 results and 4000 log lines each, %2 cores")
                     .arg(sessions)
                     .arg(std::thread::hardware_concurrency()));
    bench::print(QStringLiteral("  %1 %2 %3  %4").arg("row", -34).arg("seconds", 9).arg("sessions/s", 11).arg("machine"));
    // Sessions per second is count over seconds, so 1000 sessions in 40 s gives 25.0.
    auto row = [&](const QString& name, int count, double seconds, const bench::MachineCheck& machine, bool ok) {
        bench::print(QStringLiteral("  %1 %2 %3  %4%5")
                         .arg(name, -34)
                         .arg(seconds, 9, 'f', 2)
                         .arg(double(count) / seconds, 11, 'f', 1)
                         .arg(machine.text())
                         .arg(ok ? QString() : QStringLiteral("  (failed)")));
    };
    row(QStringLiteral("report (tables and pages)"), sessions, report, reportMachine, reported);
    row(QStringLiteral("decode, file by file (%1 sessions)").arg(sampled), sampled, decode, decodeMachine, decoded);
    // Compares seconds per session. A report of 40 s for 1000 sessions (0.04) against decodes of
    // 20 s for 100 (0.2) prints 0.20; below 1 means the report is faster.
    bench::print(QStringLiteral("  report / baseline time per session: %1").arg((report / sessions) / (decode / sampled), 0, 'f', 2));
    // The figures are printed even on failure; the exit code alone says whether either tool run
    // failed.
    return reported && decoded ? 0 : 1;
}
