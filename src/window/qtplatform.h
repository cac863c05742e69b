#pragma once
// The station's platform: the browser through the desktop services, program exit through
// the application, power-off and calibration through configured commands (none by default:
// the request is only noted).

#include "engine/platform.h"

#include <functional>

class QWidget;

class QtPlatform : public Platform {
public:
    struct Commands {
        QString powerOff;
        QString calibration;
    };
    QtPlatform(QWidget* window, Commands commands) : window_(window), commands_(std::move(commands)) {}

    void openUrl(const QString& url) override;
    void exitProgram(int status) override;
    void closeWindow() override;
    void powerOff() override;
    void calibrate() override;

    // Where notes about unconfigured or failed requests go (the session log).
    std::function<void(const QString&)> onNote;

private:
    void runCommand(const QString& what, const QString& command);
    QWidget* window_;
    Commands commands_;
};
