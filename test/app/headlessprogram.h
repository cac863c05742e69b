#pragma once
// The station program run headless as a subprocess, as a researcher or a test script would
// run it: the log and results lines it prints, its exit status and its errors.

#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using RunResult = ProgramRun;

// The steps a run entered, in order, as its session log names them ("Go to frame: ...").
inline QStringList enteredSteps(const RunResult& r) {
    QStringList steps;
    for (const QString& line : r.log) {
        const qsizetype at = line.indexOf(QStringLiteral("Go to frame: \""));
        if (at >= 0) steps << line.mid(at + 14).chopped(2);
    }
    return steps;
}

class HeadlessProgram : public ::testing::Test {
protected:
    RunResult run(const QStringList& args, const QString& input = QString()) {
        return runHeadless(QStringList(args) << QStringLiteral("--data-dir") << work.path(), work.path(), input);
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
    // The station's own battery folder with one more edition file, `yaml`; the arguments that
    // run its edition `edition`.
    QStringList stationBatteryWith(const QString& edition, const QString& yaml) {
        const QDir station(QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"));
        for (const QFileInfo& entry : station.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QFile::link(entry.absoluteFilePath(), QDir(batteryDir.path()).filePath(entry.fileName()));
        QFile f(QDir(batteryDir.path()).filePath(QStringLiteral("added-for-test.yaml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(yaml.toUtf8());
        return {QStringLiteral("--battery"), batteryDir.path(), QStringLiteral("--edition"), edition};
    }
    QTemporaryDir work;
    QTemporaryDir batteryDir;
};
