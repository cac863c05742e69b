#include "qtdialogs.h"

#include "passwordform.h"
#include "sessionforms.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace {

struct Choice {
    const char* text;
    int result;
};

struct NavigationForm {
    const char* formClass;
    const char* caption;
    const char* label;
    std::vector<Choice> choices;
};

// The navigation dialogs of the demonstration and the modal result of each choice.
const std::vector<NavigationForm>& navigationForms() {
    static const std::vector<NavigationForm> forms{
        {"TIntroductoryForm", "Welcome to Tessivolta", "", {{"Demonstration", 1}, {"Exit", 2}}},
        {"TIntroductoryForm1", "The Psychometric Testbattery", "",
         {{"Press this button to see a demonstration of the Work Performance Evaluation", 5},
          {"Press this Demonstration button to assess the Cognitive Performance Evaluation", 8},
          {"Back", 4},
          {"Exit", 2}}},
        {"TExitForm", "More Info", "", {{"Cancel", 2}}},
        {"TQuorvatOnlyForm", "Welcome to Tessivolta", "Cognitive Performance Profile", {{"Demonstration", 1}, {"Exit", 2}}},
    };
    return forms;
}

}  // namespace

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
    switch (box.exec()) {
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
        TPassForm form(fields.value(QStringLiteral("OperatorPassword")), parent_);
        const int r = form.exec();
        fields[QStringLiteral("Password")] = form.typedText();
        return r == QDialog::Accepted ? modal::Ok : modal::Cancel;
    }
    return navigationForm(formClass);
}

int QtDialogs::navigationForm(const QString& formClass) {
    for (const NavigationForm& f : navigationForms()) {
        if (formClass != QLatin1String(f.formClass)) continue;
        QDialog dialog(parent_);
        dialog.setWindowTitle(QString::fromUtf8(f.caption));
        auto* layout = new QVBoxLayout(&dialog);
        if (*f.label) layout->addWidget(new QLabel(QString::fromUtf8(f.label), &dialog));
        for (const Choice& c : f.choices) {
            auto* b = new QPushButton(QString::fromUtf8(c.text), &dialog);
            QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, r = c.result] { dialog.done(r); });
            layout->addWidget(b);
        }
        const int r = dialog.exec();
        // Closing by the window frame is the framework's cancel.
        return r == QDialog::Rejected ? modal::Cancel : r;
    }
    message(QStringLiteral("The station has no dialog %1.").arg(formClass), QStringLiteral("Error"), MessageIcon::Error,
            MessageButtons::Ok);
    return modal::Cancel;
}
