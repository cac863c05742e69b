#pragma once
// The Dialogs seam: every modal window of the station. The real one shows Qt dialogs; the
// scripted one answers from the headless input script (`dialog ...`, `message ...`) and
// cancels a window it has no answer for.

#include <QMap>
#include <QString>

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// Modal result codes of the framework's dialogs.
namespace modal {
inline constexpr int None = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
}  // namespace modal

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons) = 0;

    // A box that only tells the operator something and is acknowledged with OK. Scripted
    // answers are never spent on it.
    virtual void notice(const QString& text, const QString& caption) {
        message(text, caption, MessageIcon::Information, MessageButtons::Ok);
    }

    // Show the dialog of class `formClass` modally and return its modal result. `fields` holds
    // the values a form starts with and receives the values it was closed with.
    virtual int showForm(const QString& formClass, QMap<QString, QString>& fields) = 0;
};
