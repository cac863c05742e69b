#pragma once
// The station's modal windows as Qt dialogs: message boxes, the navigation dialogs of the
// demonstration, the password form and the session forms.

#include "engine/dialogs.h"

class QWidget;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons) override;
    int showForm(const QString& formClass, QMap<QString, QString>& fields) override;

private:
    int navigationForm(const QString& formClass);
    QWidget* parent_;
};
