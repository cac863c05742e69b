#pragma once
// Runs the built station program headless, as a researcher or a test script would, and
// gives back what it printed and wrote: its exit status, its errors, and the log and
// results lines.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct ProgramRun {
    int exitCode = -1;
    QStringList log, results;
    QString errors;
};

// The lines of a text file, without the empty one after the last line feed.
inline QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The station program and its tool, as built.
inline const QString kStationProgram = QStringLiteral(TESSIVOLTA_BINARY_DIR "/src/app/tessivolta");
inline const QString kToolProgram = QStringLiteral(TESSIVOLTA_BINARY_DIR "/tools/tessivolta-tool");

// What a program run to its end printed, and its status (-1 when it crashed or hung).
struct ProgramOutput {
    int status = -1;
    QString out, errors;
};

// `workingDir` empty: this process's own.
inline ProgramOutput runToEnd(const QString& program, const QStringList& args, const QString& workingDir = QString()) {
    QProcess p;
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString(), program + QStringLiteral(" did not finish")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs `tessivolta --headless ARGS` with its log and results written into `workDir`; `input`,
// when not null, is the scripted input (written to a file there).
inline ProgramRun runHeadless(QStringList args, const QString& workDir, const QString& input = QString()) {
    const QDir work(workDir);
    if (!input.isNull()) {
        QFile f(work.filePath(QStringLiteral("input.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(input.toUtf8());
        args << QStringLiteral("--input") << f.fileName();
    }
    const QString logFile = work.filePath(QStringLiteral("log.txt")), resultsFile = work.filePath(QStringLiteral("results.txt"));
    args << QStringLiteral("--headless") << QStringLiteral("--log") << logFile << QStringLiteral("--results") << resultsFile;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(kStationProgram, args);
    ProgramRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        r.errors = QStringLiteral("the program did not finish");
        return r;
    }
    r.exitCode = p.exitCode();
    r.errors = QString::fromUtf8(p.readAllStandardError());
    r.log = readLines(logFile);
    r.results = readLines(resultsFile);
    return r;
}
