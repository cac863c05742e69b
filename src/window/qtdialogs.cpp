/*
 * Carries out the engine's requests for modal windows with Qt widgets parented to the station's
 * window. message builds a QMessageBox from the engine's icon and button choices and maps the
 * button pressed back to an answer. showForm picks a form by its class name, passes the password
 * form its password through the field map and writes its results back there, and hands every other
 * name to navigationForm, which builds a navigation dialog or reports that none exists.
 */
#include "qtdialogs.h"
#include "modal.h"
#include "operatorform.h"

#include "navigationforms.h"
#include "passwordform.h"
#include "sessionforms.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

MessageAnswer QtDialogs::message(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(parent_);
    box.setText(text);
    box.setWindowTitle(caption);
    switch (icon) {
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::None: break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    // The operator answers these on the touch screen too.
    operatorform::fitForFingers(box);
    // Any other outcome, Cancel or the box closed without a button, answers Cancel.
    switch (runModal(box)) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Cancel;
    }
}

int QtDialogs::showForm(const QString& formClass, QMap<QString, QString>& fields) {
    if (formClass == QLatin1String("TIniForm")) return TIniForm(parent_).ask(fields);
    if (formClass == QLatin1String("TFinalFrm")) return TFinalFrm(parent_).ask(fields);
    if (formClass == QLatin1String("TPassForm")) {
        // A map with no OperatorPassword entry gives an empty password.
        TPassForm form(fields.value(QStringLiteral("OperatorPassword")), parent_);
        const int r = runModal(form);
        // The typed text is written back whatever the outcome; Action is set only for End Station,
        // and is otherwise left as it was.
        fields[QStringLiteral("Password")] = form.typedText();
        if (form.endStationChosen()) fields[QStringLiteral("Action")] = QStringLiteral("end");
        return r == QDialog::Accepted ? modal::Ok : modal::Cancel;
    }
    return navigationForm(formClass);
}

int QtDialogs::navigationForm(const QString& formClass) {
    // Without a lookup, a picture name is used as its path unchanged.
    std::function<QString(const QString&)> lookup = pictureFile_;
    if (!lookup) lookup = [](const QString& name) { return name; };
    std::unique_ptr<NavigationForm> form(NavigationForm::create(formClass, lookup, parent_));
    // create gives null for a class it does not know; the station then reports it and answers
    // Cancel.
    if (form) return form->ask();
    message(QStringLiteral("The station has no dialog %1.").arg(formClass), QStringLiteral("Error"), MessageIcon::Error,
            MessageButtons::Ok);
    return modal::Cancel;
}
