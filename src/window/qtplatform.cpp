#include "qtplatform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QWidget>

void QtPlatform::openUrl(const QString& url) {
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(url)) && onNote) onNote(QStringLiteral("Could not open %1.").arg(url));
}

void QtPlatform::exitProgram(int status) {
    QCoreApplication::exit(status);
}

void QtPlatform::closeWindow() {
    if (window_) window_->close();
    QCoreApplication::exit(0);
}

void QtPlatform::runCommand(const QString& what, const QString& command) {
    if (command.isEmpty()) {
        if (onNote) onNote(QStringLiteral("%1 requested; no command is configured.").arg(what));
        return;
    }
    QStringList args = QProcess::splitCommand(command);
    const QString program = args.takeFirst();
    if (!QProcess::startDetached(program, args) && onNote) onNote(QStringLiteral("%1: \"%2\" could not be started.").arg(what, command));
}

void QtPlatform::powerOff() { runCommand(QStringLiteral("Power-off"), commands_.powerOff); }
void QtPlatform::calibrate() { runCommand(QStringLiteral("Calibration"), commands_.calibration); }
