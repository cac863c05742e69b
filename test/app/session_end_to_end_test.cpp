// The station program run headless on a small supervised battery: the files its session
// leaves open with the key holder's tools and give back exactly the lines it wrote.

#include "results/demokeys.h"
#include "results/keylayout.h"
#include "results/textcodec.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kProgram = kStationProgram;
const QString kTool = kToolProgram;
const QString kBattery = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList linesOf(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Runs a program to its end; its standard output, or a test failure with its errors.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QStringList decodeWithTool(const QString& file) {
    return linesOf(run(kTool, {QStringLiteral("decode"), file, QStringLiteral("--key"), demoPrivateKeyPath()}));
}

class SupervisedRun : public ::testing::Test {
protected:
    void SetUp() override {
        run(kProgram, {"--headless", "--battery", kBattery, "--config", kBattery + "/station.ini", "--data-dir", data(), "--input",
                       kBattery + "/input.txt", "--log", out("log.txt"), "--results", out("results.txt")});
    }
    QString data() const { return QDir(dir_.path()).filePath("data"); }
    QString dataFile(const QString& name) const { return QDir(data()).filePath(name); }
    QString out(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(SupervisedRun, DecodedFilesGiveBackExactlyTheSessionsLines) {
    EXPECT_EQ(readFile(dataFile("hot.txt")), QByteArray("AB 12-2"));

    const QStringList results = linesOf(readFile(out("results.txt")));
    ASSERT_EQ(results.size(), 4);  // date and time from the start and the finish screens
    EXPECT_EQ(decodeWithTool(dataFile("results.pmtxt")), results);

    // The session's log is the run of the program's log lines from the session's start to
    // its end: it holds the touches and ends with the echo of the last result.
    const QStringList all = linesOf(readFile(out("log.txt")));
    const QStringList session = decodeWithTool(dataFile("testlog.txt"));
    ASSERT_FALSE(session.isEmpty());
    const qsizetype start = all.indexOf(session.first());
    ASSERT_GE(start, 0);
    EXPECT_EQ(all.mid(start, session.size()), session);
    const QStringList last = results.last().split(QLatin1Char('\t'));
    EXPECT_TRUE(session.last().endsWith(QStringLiteral("\t%1.%2 = %3").arg(last[0], last[1], last[2])));
    EXPECT_TRUE(session.contains(QStringLiteral("9h 0m 2s 0ms (950)\tTouch at (307, 230).")));
    EXPECT_TRUE(session.contains(QStringLiteral("9h 0m 2s 100ms (100)\tDrag to (358, 245).")));
    EXPECT_TRUE(session.contains(QStringLiteral("9h 0m 2s 200ms (100)\tRelease at (358, 245).")));
    const QRegularExpression format(QStringLiteral("^\\d{1,2}h \\d{1,2}m \\d{1,2}s \\d{1,3}ms \\(-?\\d+\\)\\t"));
    for (const QString& line : session) EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(all.first().startsWith(QStringLiteral("9h 0m 0s 0ms (0)\t")));
}

TEST_F(SupervisedRun, ResultsFileOpensWithTheOpensslCommandLine) {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    ASSERT_FALSE(openssl.isEmpty()) << "the openssl command line is needed (Debian package openssl)";
    const QByteArray file = readFile(dataFile("results.pmtxt"));
    ASSERT_GT(file.size(), 208);

    // The key block is a little-endian number; openssl reads big-endian.
    QFile block(out("block.bin"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.write(reversedBytes(DecodeString(file.mid(32, 171)).value()));
    block.close();
    run(openssl, {"pkeyutl", "-decrypt", "-inkey", demoPrivateKeyPath(), "-pkeyopt", "rsa_padding_mode:none", "-in",
                  out("block.bin"), "-out", out("opened.bin")});
    const QByteArray aesKey = reversedBytes(readFile(out("opened.bin"))).left(24);

    QFile text(out("text.bin"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(file.mid(208));
    text.close();
    const QByteArray plain =
        run(openssl, {"enc", "-d", "-aes-192-cbc", "-nopad", "-K", QString::fromLatin1(aesKey.toHex()), "-iv",
                      QString::fromLatin1(file.mid(16, 16).toHex()), "-in", out("text.bin")});

    QByteArray expected;
    for (const QString& line : linesOf(readFile(out("results.txt")))) expected += line.toUtf8() + "\r\n";
    expected += QByteArray((16 - expected.size() % 16) % 16, ' ');
    EXPECT_EQ(plain, expected);
}

}  // namespace
