#pragma once
// The test X server is one screen: tests that put windows on it take turns, or one test's
// full-screen window would cover what another one looks at.

#include <QDir>
#include <QLockFile>
#include <QString>

class DisplayLock {
public:
    explicit DisplayLock(const QString& display)
        : file_(QDir::temp().filePath(QStringLiteral("tessivolta-display-%1.lock").arg(QString(display).remove(QLatin1Char(':'))))) {
        file_.lock();
    }

private:
    QLockFile file_;
};
