#pragma once
// TPassForm, the operator's password form: a masked field, an on-screen keyboard for a
// touch-only station, OK and Cancel. OK closes the form as accepted only when the typed text,
// in capitals, is the operator password; any other text closes it as cancelled, with no
// message and no second try. "End Station" is OK that asks to end the station program.
// Every key is finger-sized and the form stands in the middle of the test window.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TPassForm : public QDialog {
    Q_OBJECT
public:
    explicit TPassForm(QString operatorPassword, QWidget* parent = nullptr);

    // What was typed when the form closed.
    QString typedText() const;
    // True when the form was closed by "End Station" (with the right password).
    bool endStationChosen() const { return endStation_ && result() == QDialog::Accepted; }
    // The side of a key of the on-screen keyboard, in pixels: larger than a fingertip.
    static constexpr int kKeySize = 56;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void ButtonOKClick();
    void ButtonCancelClick();
    void AppendToEdit(const QString& text);
    void BackSpace();
    QPushButton* addKey(const QString& caption, const QString& name);

    QString password_;
    QLineEdit* edit_;
    bool endStation_ = false;
};
