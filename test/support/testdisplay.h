#pragma once
// Tests that put windows on the test X server (./do test starts one and names it in
// TESSIVOLTA_DISPLAY). Without one they are skipped. The server is one screen, so they take
// turns: one test's full-screen window would cover what another one looks at.

#include <QDir>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

class OnTestDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = qEnvironmentVariable("TESSIVOLTA_DISPLAY");
        if (display_.isEmpty()) GTEST_SKIP() << "no X server for this test (./do test starts one and sets TESSIVOLTA_DISPLAY)";
        turn_.emplace(QDir::temp().filePath(QStringLiteral("tessivolta-display-%1.lock").arg(QString(display_).remove(QLatin1Char(':')))));
        turn_->lock();
    }
    // The program's environment for a window on the test X server.
    QProcessEnvironment onTheDisplay() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return env;
    }

private:
    QString display_;
    std::optional<QLockFile> turn_;
};
