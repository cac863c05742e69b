/*
 * Answers message boxes and forms from the front of a queue and records every window shown, so a
 * headless run plays the operator's replies in the order the windows open.
 */
#include "scripteddialogs.h"

MessageAnswer ScriptedDialogs::message(const QString& text, const QString& caption, MessageIcon, MessageButtons buttons) {
    shown_ << QStringLiteral("message: %1").arg(text);
    // Only an answer with an empty form class fits a message box; a form answer at the front stays
    // queued for its form.
    if (!answers_.empty() && answers_.front().formClass.isEmpty()) {
        const MessageAnswer a = answers_.front().message;
        answers_.pop_front();
        return a;
    }
    // An unanswered box with only an OK button is simply acknowledged.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (onNote) onNote(QStringLiteral("no answer queued for the message \"%1\" (%2): cancelled").arg(text, caption));
    return MessageAnswer::Cancel;
}

int ScriptedDialogs::showForm(const QString& formClass, QMap<QString, QString>& fields) {
    shown_ << QStringLiteral("form: %1").arg(formClass);
    if (whileOpen) whileOpen(formClass);
    // A form answer fits only by exact class name. Its fields are merged into the caller's map,
    // replacing equal keys and keeping the rest.
    if (!answers_.empty() && answers_.front().formClass == formClass) {
        Answer a = std::move(answers_.front());
        answers_.pop_front();
        for (auto it = a.fields.cbegin(); it != a.fields.cend(); ++it) fields[it.key()] = it.value();
        return a.result;
    }
    if (onNote) onNote(QStringLiteral("no answer queued for the dialog %1: cancelled").arg(formClass));
    return modal::Cancel;
}
