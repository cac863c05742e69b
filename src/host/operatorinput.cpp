#include "operatorinput.h"

#include "engine/admin.h"
#include "engine/dialogs.h"
#include "engine/platform.h"
#include "inputscript.h"
#include "mulbase.h"

namespace {

// The menu entry a key without Ctrl leads to, or -1.
int entryOfKey(int key) {
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return key - Qt::Key_1 + 1;
    if (key == Qt::Key_0) return 10;
    switch (key) {
    case Qt::Key_Q: return 11;
    case Qt::Key_W: return 12;
    case Qt::Key_E: return 13;
    case Qt::Key_R: return 14;
    case Qt::Key_T: return 15;
    case Qt::Key_Y: return 16;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return key - Qt::Key_F1 + 1;
    return -1;
}

bool isDigitKey(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }

constexpr int kEndOfSession = 17;

}  // namespace

OperatorInput::OperatorInput(MulBase& host, QString operatorPassword)
    : host_(host), password_(std::move(operatorPassword)) {}

bool OperatorInput::passwordMatches(const QString& typed, const QString& operatorPassword) {
    return !operatorPassword.isEmpty() && typed.toUpper() == operatorPassword.toUpper();
}

TQAdmin* OperatorInput::administration() const {
    ControlForm* form = host_.controlForm();
    return form ? qobject_cast<TQAdmin*>(form->Administration()) : nullptr;
}

void OperatorInput::goToEntry(int n) {
    TQAdmin* admin = administration();
    if (!admin || !admin->EntryAvailable(&host_, n)) return;
    host_.StopRunningStep();
    admin->JumpTo(&host_, n);
}

bool OperatorInput::keyReleased(const QString& name) {
    const std::optional<QKeyCombination> key = scriptKey(name);
    if (!key) return false;
    keyReleased(key->key(), key->keyboardModifiers());
    return true;
}

void OperatorInput::keyReleased(int key, Qt::KeyboardModifiers modifiers) {
    const bool demonstration = host_.demonstrationMode();
    if (modifiers & Qt::ControlModifier) {
        if (demonstration) return;
        if (key == Qt::Key_F1) {
            if (!terminateAdministration()) return;
            goToEntry(0);
        } else if (key == Qt::Key_F11) {
            if (!terminateAdministration()) return;
            host_.Debrief();
        }
        return;
    }
    if (!host_.IsSessionOpen()) return;
    if (key == Qt::Key_Pause) {
        pause();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (demonstration) exitProgram();
        return;
    }
    // Digits on the numeric keypad are not operator keys.
    if (isDigitKey(key) && (modifiers & Qt::KeypadModifier)) return;
    const int n = entryOfKey(key);
    if (n >= 0) goToEntry(n);
}

bool OperatorInput::terminateAdministration() {
    if (!host_.IsSessionOpen()) return true;
    const MessageAnswer a =
        host_.dialogs().message(QStringLiteral("Administration was not terminated, yet. Terminate now?"),
                                QStringLiteral("Are you sure?"), MessageIcon::Question, MessageButtons::YesNo);
    if (a != MessageAnswer::Yes) return false;
    goToEntry(kEndOfSession);
    return true;
}

void OperatorInput::pause() {
    ControlForm* form = host_.controlForm();
    TQFrameBase* pauseFrame = form ? form->Pause() : nullptr;
    if (!pauseFrame) return;  // a battery without a pause screen cannot be paused
    host_.StopRunningStep();
    host_.GoToFrame(pauseFrame, Handler());
    pauseFrame->Run(&host_, false);
}

void OperatorInput::exitProgram() {
    const MessageAnswer a = host_.dialogs().message(QStringLiteral("Exit program now?"), QStringLiteral("Are You sure?"),
                                                    MessageIcon::Question, MessageButtons::YesNo);
    if (a != MessageAnswer::Yes) return;
    host_.StopRunningStep();
    if (hideWindow) hideWindow();
    QMap<QString, QString> fields;
    host_.dialogs().showForm(QStringLiteral("TExitForm"), fields);
    host_.platform().closeWindow();
}

// The battery stands still while the operator has a form open over the running step: its
// timers, its sound and its clock stop, and go on from where they were when the hold ends.
// The session log says which step was held and for how long.
class OperatorInput::Hold {
public:
    Hold(MulBase& host, QString why) : host_(host), why_(std::move(why)) {
        step_ = host_.currentFrame() ? host_.currentFrame()->Name() : QString();
        heldAtUs_ = host_.scheduler().heldUs();
        host_.scheduler().hold();
        host_.holdMedia(true);
    }
    ~Hold() {
        host_.holdMedia(false);
        host_.scheduler().resume();
        const double seconds = double(host_.scheduler().heldUs() - heldAtUs_) / 1e6;
        host_.Log(QStringLiteral("Held \"%1\" for %2 s (%3)").arg(step_).arg(seconds, 0, 'f', 3).arg(why_));
    }

private:
    MulBase& host_;
    QString why_;
    QString step_;
    qint64 heldAtUs_ = 0;
};

void OperatorInput::hotSpotDoubleClicked() {
    // The form itself compares and closes with Cancel on a wrong password; the typed text is
    // checked here too, so a form that only collects the text is held to the same rule.
    ControlForm* form = host_.controlForm();
    TQFrameBase* menu = form ? form->Administration() : nullptr;
    if (!menu) return;  // nothing to show: the running step is left alone
    QMap<QString, QString> fields{{QStringLiteral("OperatorPassword"), password_}};
    int result = modal::Cancel;
    {
        const Hold hold(host_, QStringLiteral("operator's password form"));
        result = host_.dialogs().showForm(QStringLiteral("TPassForm"), fields);
    }
    if (result != modal::Ok) return;
    if (!passwordMatches(fields.value(QStringLiteral("Password")), password_)) return;
    if (fields.value(QStringLiteral("Action")) == QLatin1String("end")) {
        endStation();
        return;
    }
    host_.StopRunningStep();
    host_.StartFrame(menu);
}

void OperatorInput::endStation() {
    // A session still running is ended first (its results are written and sent), and an
    // unsaved one may be saved, before the question that ends the program.
    if (host_.IsSessionOpen() && !host_.demonstrationMode() && !terminateAdministration()) return;
    if (!host_.demonstrationMode() && !host_.offerToSave()) return;
    const MessageAnswer a = host_.dialogs().message(QStringLiteral("Exit program now?"), QStringLiteral("Are You sure?"),
                                                    MessageIcon::Question, MessageButtons::YesNo);
    if (a != MessageAnswer::Yes) return;
    host_.Log(QStringLiteral("The operator ended the station."));
    host_.StopRunningStep();
    host_.platform().exitProgram(0);
}
