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

void OperatorInput::hotSpotDoubleClicked() {
    // The form itself compares and closes with Cancel on a wrong password; the typed text is
    // checked here too, so a form that only collects the text is held to the same rule.
    ControlForm* form = host_.controlForm();
    TQFrameBase* menu = form ? form->Administration() : nullptr;
    if (!menu) return;  // nothing to show: the running step is left alone
    QMap<QString, QString> fields{{QStringLiteral("OperatorPassword"), password_}};
    if (host_.dialogs().showForm(QStringLiteral("TPassForm"), fields) != modal::Ok) return;
    if (!passwordMatches(fields.value(QStringLiteral("Password")), password_)) return;
    host_.StopRunningStep();
    host_.StartFrame(menu);
}
