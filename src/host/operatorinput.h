#pragma once
// The operator's way of steering a session from the keyboard and the hidden hot spot: keys
// jump to the operator menu's entries, pause the battery, end an unfinished administration
// or open the debriefing; a double tap on the hot spot asks for the operator password and
// shows the menu. Keys are handled on release; they come in as Qt key codes from the window
// or as key names ("F3", "Ctrl+F1", "Pause", "3") from headless input scripts.

#include <QString>
#include <Qt>
#include <functional>

class MulBase;
class TQAdmin;

class OperatorInput {
public:
    explicit OperatorInput(MulBase& host, QString operatorPassword = QStringLiteral("JXD"));

    // A key was released. Digits count only from the main keyboard row, not the keypad.
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // The same for a key name as Qt writes it ("F3", "Ctrl+F1", "Esc", "Num+3"). Returns
    // false for a name that is not a key (nothing happens then).
    bool keyReleased(const QString& name);
    // The hot spot was double-tapped: the password form, then the operator menu (or, with
    // "End Station", the end of the program). The battery is held while the form is open.
    void hotSpotDoubleClicked();

    // The typed password is accepted when it equals the operator password in capitals.
    static bool passwordMatches(const QString& typed, const QString& operatorPassword);

    // Hides the test window before the exit form is shown (the window sets this).
    std::function<void()> hideWindow;

private:
    TQAdmin* administration() const;
    // Goes to menu entry n if the menu offers it now; otherwise nothing.
    void goToEntry(int n);
    // Ctrl+F1 and Ctrl+F11: with a session open, asks before ending it at entry 17. False
    // when the operator said no.
    bool terminateAdministration();
    void pause();
    void exitProgram();
    // The password form's "End Station": the station program ends, once the running session
    // has been ended and an unsaved one offered for saving.
    void endStation();
    class Hold;

    MulBase& host_;
    QString password_;
};
