#pragma once
// Modal windows answered from a script, for headless runs and tests. Answers queue in the
// order the windows will open; a window whose turn finds no fitting answer is cancelled and
// a note says so.

#include "engine/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

class ScriptedDialogs : public Dialogs {
public:
    struct Answer {
        QString formClass;  // empty: an answer to a message box
        int result = modal::Cancel;
        MessageAnswer message = MessageAnswer::Cancel;
        QMap<QString, QString> fields;
    };

    void queue(Answer a) { answers_.push_back(std::move(a)); }
    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons) override;
    int showForm(const QString& formClass, QMap<QString, QString>& fields) override;
    void notice(const QString& text, const QString&) override { shown_ << QStringLiteral("notice: %1").arg(text); }

    // Every window that opened, as "message: <text>" or "form: <class>", in order.
    const QStringList& shown() const { return shown_; }
    // Called with a note when a window is cancelled for want of an answer.
    std::function<void(const QString&)> onNote;
    // Called with the form's class while a form is open, before it is answered: where a test
    // lets the operator take their time.
    std::function<void(const QString&)> whileOpen;

private:
    std::deque<Answer> answers_;
    QStringList shown_;
};
