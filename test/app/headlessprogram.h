#pragma once
// The station program run headless as a subprocess, as a researcher or a test script would
// run it: the log and results lines it prints, its exit status and its errors.

#include "support/hostfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

struct RunResult {
    int exitCode = -1;
    QStringList log, results;
    QString errors;
};

class HeadlessProgram : public ::testing::Test {
protected:
    RunResult run(const QStringList& args, const QString& input = QString()) {
        QStringList all = args;
        if (!input.isNull()) {
            QFile f(work.filePath(QStringLiteral("input.txt")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(input.toUtf8());
            f.close();
            all << QStringLiteral("--input") << f.fileName();
        }
        const QString logFile = work.filePath(QStringLiteral("log.txt")), resultsFile = work.filePath(QStringLiteral("results.txt"));
        all << QStringLiteral("--headless") << QStringLiteral("--data-dir") << work.path() << QStringLiteral("--log") << logFile
            << QStringLiteral("--results") << resultsFile;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TESSIVOLTA_BINARY_DIR "/src/app/tessivolta"), all);
        EXPECT_TRUE(p.waitForFinished(60000));
        RunResult r;
        r.exitCode = p.exitCode();
        r.errors = QString::fromUtf8(p.readAllStandardError());
        r.log = readLines(logFile);
        r.results = readLines(resultsFile);
        return r;
    }
    static QStringList readLines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QStringList tour() { return {QStringLiteral("--battery"), QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/tour")}; }
    // A battery folder holding one edition file with `yaml`; the arguments that run it.
    QStringList battery(const QString& yaml) {
        QFile f(QDir(batteryDir.path()).filePath(QStringLiteral("battery.yaml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(yaml.toUtf8());
        return {QStringLiteral("--battery"), batteryDir.path()};
    }
    // A battery whose welcome screen opens a session at once (Tag 1: nothing is saved) and
    // goes on to `first`, one of the components given (YAML list entries).
    QStringList sessionBattery(const QString& first, const QString& components) {
        return battery(QStringLiteral("edition: Run\nTag: 1\ncomponents:\n"
                                      "  - name: WelcomeScreen\n    class: TQInfo\n    Timeout: 1\n    ButtonVisible: false\n"
                                      "    NextFrame: Start\n"
                                      "  - name: Start\n    class: TQStart\n    SkipThis: true\n    NextFrame: %1\n")
                           .arg(first) +
                       components);
    }
    QTemporaryDir work;
    QTemporaryDir batteryDir;
};
