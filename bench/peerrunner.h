#pragma once
// The peer's runner (bench/peer/run) as a child process that talks JSON lines: started with its
// arguments, read a line at a time, told "go", and ended. Where the runner cannot run (no
// Chromium, no Node, no packages) its line says why, and so does every failure here.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench {

class PeerRunner {
public:
    ~PeerRunner() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the runner with `arguments`; false with `problem` when it is missing.
    bool start(const QStringList& arguments, QString& problem) {
        // bench/run sets it; a build that shares its compiler cache has no absolute source path to go by.
        const QString dir = qEnvironmentVariable("TESSIVOLTA_PEER_DIR");
        const QString runner = QDir(dir).filePath(QStringLiteral("run"));
        if (dir.isEmpty() || !QFileInfo(runner).isExecutable()) {
            problem = QStringLiteral("the peer's runner is missing (set TESSIVOLTA_PEER_DIR to the bench/peer folder)");
            return false;
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(runner, arguments);
        return true;
    }
    // The next line, or an empty object when none came within `limitMs` or the runner ended.
    QJsonObject nextLine(int limitMs) {
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning && t.elapsed() < limitMs)
            process_.waitForReadyRead(100);
        if (!process_.canReadLine()) return {};
        return QJsonDocument::fromJson(process_.readLine()).object();
    }
    void go() { process_.write("go\n"); }
    void closeInput() { process_.closeWriteChannel(); }
    void waitForEnd(int limitMs) { process_.waitForFinished(limitMs); }

    // Why a line is not the one expected.
    static QString why(const QJsonObject& o) {
        if (o.contains(QStringLiteral("skipped"))) return o.value(QStringLiteral("skipped")).toString();
        if (o.contains(QStringLiteral("failed"))) return o.value(QStringLiteral("failed")).toString();
        return QStringLiteral("the peer's driver stopped without a result");
    }

private:
    QProcess process_;
};

}  // namespace bench
