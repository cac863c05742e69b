#pragma once
// The platform of headless runs and tests: notes what the battery asked of the operating
// system instead of doing it.

#include "engine/platform.h"

#include <QStringList>
#include <optional>

class RecordingPlatform : public Platform {
public:
    void openUrl(const QString& url, std::function<void(const QString&)> failed) override {
        requests << QStringLiteral("open %1").arg(url);
        if (openFails && failed) failed(*openFails);
    }
    void exitProgram(int status) override {
        requests << QStringLiteral("exit %1").arg(status);
        if (!exitStatus) exitStatus = status;
    }
    void closeWindow() override {
        requests << QStringLiteral("close window");
        if (!exitStatus) exitStatus = 0;
    }
    void powerOff() override { requests << QStringLiteral("power off"); }
    void calibrate() override { requests << QStringLiteral("calibrate"); }

    QStringList requests;
    // Set: every web address fails to open, for this reason.
    std::optional<QString> openFails;
    // Set once the program has been asked to end.
    std::optional<int> exitStatus;
};
