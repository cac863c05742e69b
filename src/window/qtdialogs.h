#pragma once
// The station's modal windows as Qt dialogs: message boxes, the navigation dialogs of the
// demonstration, the password form and the session forms.

#include "engine/dialogs.h"

#include <functional>

class QWidget;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // Where the navigation dialogs find the battery's pictures: a battery file name in, a
    // path out.
    void setPictureFile(std::function<QString(const QString&)> lookup) { pictureFile_ = std::move(lookup); }

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons) override;
    int showForm(const QString& formClass, QMap<QString, QString>& fields) override;

private:
    int navigationForm(const QString& formClass);
    QWidget* parent_;
    std::function<QString(const QString&)> pictureFile_;
};
