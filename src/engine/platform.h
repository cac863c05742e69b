#pragma once
// The Platform seam: what the station asks of the operating system. The real one opens the
// browser and ends the program; the recording one notes the request so tests can see it.

#include <QString>
#include <functional>

class Platform {
public:
    virtual ~Platform() = default;

    // Open a web address where the subject can answer it and go nowhere else (the real
    // station: a page over the test window that stays on the address's own site); does not
    // wait. When the address cannot be opened or its page does not load, `failed` is called
    // with the reason, from the event loop or at once.
    virtual void openUrl(const QString& url, std::function<void(const QString& reason)> failed) = 0;
    // End the program now with this exit status (nothing is saved, nothing asked).
    virtual void exitProgram(int status) = 0;
    // Close the test window; the program ends after it.
    virtual void closeWindow() = 0;
    // Switch the computer off / start the touch-screen calibration, as configured.
    virtual void powerOff() = 0;
    virtual void calibrate() = 0;
};
