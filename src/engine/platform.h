#pragma once
// The Platform seam: what the station asks of the operating system. The real one opens the
// browser and ends the program; the recording one notes the request so tests can see it.

#include <QString>

class Platform {
public:
    virtual ~Platform() = default;

    // Open a web address in the system's browser; does not wait.
    virtual void openUrl(const QString& url) = 0;
    // End the program now with this exit status (nothing is saved, nothing asked).
    virtual void exitProgram(int status) = 0;
    // Close the test window; the program ends after it.
    virtual void closeWindow() = 0;
    // Switch the computer off / start the touch-screen calibration, as configured.
    virtual void powerOff() = 0;
    virtual void calibrate() = 0;
};
