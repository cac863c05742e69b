#pragma once
// The station's platform: web pages in the station's own view, program exit through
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
    explicit QtPlatform(Commands commands) : commands_(std::move(commands)) {}
    // The test window, which closeWindow() closes.
    void setWindow(QWidget* window) { window_ = window; }

    void openUrl(const QString& url, std::function<void(const QString&)> failed) override;
    void exitProgram(int status) override;
    void closeWindow() override;
    void powerOff() override;
    void calibrate() override;

    // Where notes about unconfigured or failed requests go (the session log).
    std::function<void(const QString&)> onNote;
    // Shows a web page in the station's own restricted view (the program sets it); without
    // one, no address opens.
    std::function<void(const QString& url, std::function<void(const QString&)> failed)> showPage;

private:
    void runCommand(const QString& what, const QString& command);
    QWidget* window_ = nullptr;
    Commands commands_;
};
