// Twenty station programs at once, each with its own data folder, finish sessions and upload
// to one FTP server on loopback: every session arrives whole, once, in its subject's folder
// (its encoded files and the sealed package of the saved one), and the report over the
// server's folder names every session.

#include "support/files.h"
#include "support/ftpserver.h"
#include "support/programrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

constexpr int kStations = 20;
const QString kBattery = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised");
const QString kDemoPrivateKey = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/results/data/demo-private-key-NOT-FOR-REAL-USE.pem");

// Starts one headless station run per data folder, all at once, and waits for every one.
void runAll(const QTemporaryDir& work, int round, const std::function<QString(int)>& answers) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < kStations; ++i) {
        const QDir dir(work.filePath(QStringLiteral("station%1").arg(i)));
        const QString input = dir.filePath(QStringLiteral("input%1.txt").arg(round));
        // Each session ends at its own second, as real sessions do (the report counts a session
        // found twice, by the same results, once).
        const int end = 3000 + 1000 * (i + kStations * round);
        writeFile(input,
                  (answers(i) + QStringLiteral("\n1000 touch 50 75\n%1 touch 50 75\n%2 touch 50 75\n").arg(end).arg(end + 1000)).toUtf8());
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(kStationProgram, {"--headless", "--battery", kBattery, "--data-dir", dir.filePath("data"), "--input", input,
                                   "--log", dir.filePath(QStringLiteral("log%1.txt").arg(round))});
        runs.push_back(std::move(p));
    }
    for (int i = 0; i < kStations; ++i) {
        ASSERT_TRUE(runs[size_t(i)]->waitForFinished(120000)) << "station " << i;
        EXPECT_EQ(runs[size_t(i)]->exitCode(), 0) << "station " << i << ": " << runs[size_t(i)]->readAll().toStdString();
    }
}

}  // namespace

TEST(ManyStations, TwentyStationsUploadEverySessionWholeAndOnceToOneServer) {
    FtpServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    QTemporaryDir work;
    for (int i = 0; i < kStations; ++i) {
        const QDir dir(work.filePath(QStringLiteral("station%1").arg(i)));
        QDir().mkpath(dir.filePath("data"));
        writeFile(dir.filePath("data/station.ini"),
                  QStringLiteral("[results]\npublic_key=demo\n[upload]\nhost=127.0.0.1\nport=%1\ntls=off\n").arg(server.port()).toUtf8());
    }
    QElapsedTimer clock;
    clock.start();
    // First session of each subject; then the operator saves it (its sealed package goes up)
    // and the subject's second session runs.
    runAll(work, 1, [](int i) { return QStringLiteral("dialog TIniForm ok edSubject=P%1 lbVersion=1\nmessage cancel").arg(i); });
    runAll(work, 2, [](int i) {
        return QStringLiteral("message yes\ndialog TFinalFrm ok edID=OP%1\ndialog TIniForm ok edSubject=P%1 lbVersion=2\nmessage cancel").arg(i);
    });
    const qint64 elapsedMs = clock.elapsed();

    qint64 bytes = 0;
    for (int i = 0; i < kStations; ++i) {
        SCOPED_TRACE(i);
        const QDir station(work.filePath(QStringLiteral("station%1/data").arg(i)));
        const QDir first(server.root() + QStringLiteral("/P%1-1").arg(i)), second(server.root() + QStringLiteral("/P%1-2").arg(i));
        // Once: no numbered second copy, nothing left under a temporary name.
        EXPECT_EQ(first.entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("P%1-1.pmbe").arg(i), "results.pmtxt", "testlog.txt"}));
        EXPECT_EQ(second.entryList(QDir::Files, QDir::Name), (QStringList{"results.pmtxt", "testlog.txt"}));
        // Whole: what the server holds is what the station wrote.
        EXPECT_EQ(readFile(second.filePath("results.pmtxt")), readFile(station.filePath("results.pmtxt")));
        EXPECT_EQ(readFile(second.filePath("testlog.txt")), readFile(station.filePath("testlog.txt")));
        const ProgramOutput unpacked =
            runToEnd(kToolProgram, {"unpack", first.filePath(QStringLiteral("P%1-1.pmbe").arg(i)), "--key", kDemoPrivateKey, "--out",
                                    work.filePath(QStringLiteral("unpacked%1").arg(i))});
        EXPECT_EQ(unpacked.status, 0) << unpacked.errors.toStdString();
        EXPECT_EQ(readFile(work.filePath(QStringLiteral("unpacked%1/results.pmtxt").arg(i))), readFile(first.filePath("results.pmtxt")));
        EXPECT_EQ(readFile(work.filePath(QStringLiteral("unpacked%1/testlog.txt").arg(i))), readFile(first.filePath("testlog.txt")));
        EXPECT_TRUE(QDir(station.filePath("outbox")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        for (const QDir& d : {first, second})
            for (const QFileInfo& f : d.entryInfoList(QDir::Files)) bytes += f.size();
    }

    // The report over the server's folder names every session once.
    const ProgramOutput report = runToEnd(kToolProgram, {"report", "--key", kDemoPrivateKey, "--out", work.filePath("report"), server.root()});
    EXPECT_EQ(report.status, 0) << report.errors.toStdString();
    QStringList sessions = QString::fromUtf8(readFile(work.filePath("report/summary.csv"))).split("\r\n", Qt::SkipEmptyParts).mid(1);
    for (QString& row : sessions) row = row.section(',', 0, 1);
    sessions.sort();
    QStringList expected;
    for (int i = 0; i < kStations; ++i) expected << QStringLiteral("P%1,1").arg(i) << QStringLiteral("P%1,2").arg(i);
    expected.sort();
    EXPECT_EQ(sessions, expected);

    std::cout << "[ figures  ] " << kStations << " stations, " << 2 * kStations << " sessions, " << 3 * kStations
              << " uploads (" << 5 * kStations << " files, " << bytes << " bytes) in " << elapsedMs << " ms\n";
}
