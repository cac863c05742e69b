#pragma once
// The demonstration station's navigation dialogs (TIntroductoryForm and the forms built on
// it: TIntroductoryForm1, TExitForm, TQuorvatOnlyForm): a fixed-size window with a background
// picture, pictures that answer a touch and a few buttons. Each choice closes the dialog with
// the modal result the navigation step reads; closing by the window frame is a cancel.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;

class NavigationForm : public QDialog {
    Q_OBJECT
public:
    // Null when the station has no navigation dialog of that class. Pictures are looked up
    // with `picturePath` (a battery file name in, a path out); a picture that cannot be read
    // is replaced by a plain button with the choice's words, so no choice is ever lost.
    static NavigationForm* create(const QString& formClass, const std::function<QString(const QString&)>& picturePath,
                                  QWidget* parent = nullptr);

    // Runs the dialog; the modal result of the choice, 2 (cancel) when it was closed.
    int ask();

private:
    NavigationForm(const std::function<QString(const QString&)>& picturePath, QWidget* parent);
    // A picture that closes the dialog with `result` when touched, named `name`.
    void addPicture(const QString& name, const QString& file, const QString& words, int result, const QRect& at);
    void addLabel(const QString& name, const QString& text, const QRect& at);
    void addButton(const QString& name, const QString& caption, int result, const QRect& at, bool visible);

    std::function<QString(const QString&)> picturePath_;
    QLabel* background_ = nullptr;
};
