/*
 * Carries out the engine's platform requests: pages through the showPage hook, exit and window
 * close through the application's event loop, and power-off and calibration by starting the
 * configured command line as a detached process.
 */
#include "qtplatform.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <QWidget>

void QtPlatform::openUrl(const QString& url, std::function<void(const QString&)> failed) {
    // Never the desktop's browser: from there a subject could reach the station's files.
    if (showPage)
        showPage(url, std::move(failed));
    else if (failed)
        failed(QStringLiteral("this station has no web view"));
}

void QtPlatform::exitProgram(int status) {
    QCoreApplication::exit(status);
}

void QtPlatform::closeWindow() {
    if (window_) window_->close();
    // The program ends with status 0 even when no window was set.
    QCoreApplication::exit(0);
}

void QtPlatform::runCommand(const QString& what, const QString& command) {
    if (command.isEmpty()) {
        if (onNote) onNote(QStringLiteral("%1 requested; no command is configured.").arg(what));
        return;
    }
    // splitCommand follows shell-like quoting; the first word is the program and the rest are its
    // arguments.
    QStringList args = QProcess::splitCommand(command);
    const QString program = args.takeFirst();
    if (!QProcess::startDetached(program, args) && onNote) onNote(QStringLiteral("%1: \"%2\" could not be started.").arg(what, command));
}

void QtPlatform::powerOff() { runCommand(QStringLiteral("Power-off"), commands_.powerOff); }
void QtPlatform::calibrate() { runCommand(QStringLiteral("Calibration"), commands_.calibration); }
