/*
 * Builds the operator's password dialog: a masked field, an on-screen keyboard whose keys append
 * their letter, Back Space, and OK, Cancel and End Station buttons. Each showing clears the field
 * and the end-station flag and centres the form. OK checks the typed text against the password
 * given at construction through OperatorInput::passwordMatches, accepting on a match and rejecting
 * otherwise; End Station sets its flag and then makes the same check.
 */
#include "passwordform.h"

#include "host/operatorinput.h"
#include "operatorform.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TPassForm::TPassForm(QString operatorPassword, QWidget* parent)
    : QDialog(parent), password_(std::move(operatorPassword)) {
    setObjectName(QStringLiteral("PassForm"));
    setWindowTitle(QStringLiteral("Password:"));
    auto* layout = new QVBoxLayout(this);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Password"));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
    QFont font = edit_->font();
    font.setPixelSize(27);
    edit_->setFont(font);
    layout->addWidget(edit_);

    // The on-screen keyboard: three rows of letters, the space bar and Back Space.
    for (const char* row : {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"}) {
        auto* line = new QHBoxLayout;
        for (const char* c = row; *c; ++c) {
            const QString letter = QString(QLatin1Char(*c));
            line->addWidget(addKey(letter, QStringLiteral("Key") + letter));
        }
        layout->addLayout(line);
    }
    auto* bottom = new QHBoxLayout;
    QPushButton* space = addKey(QStringLiteral(" "), QStringLiteral("KeySpace"));
    // At least five keys wide, and the stretch factor 1 gives it the row's spare width beside Back
    // Space.
    space->setMinimumWidth(5 * kKeySize);
    bottom->addWidget(space, 1);
    auto* back = new QPushButton(QStringLiteral("Back Space"), this);
    back->setObjectName(QStringLiteral("BackSpace"));
    // Every button except OK has autoDefault off, so Enter in the field presses only OK, the
    // default button.
    back->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, &TPassForm::BackSpace);
    bottom->addWidget(back);
    layout->addLayout(bottom);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TPassForm::ButtonOKClick);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &TPassForm::ButtonCancelClick);
    // Ends the station program for the day, once the password is right.
    auto* end = new QPushButton(QStringLiteral("End Station"), this);
    end->setObjectName(QStringLiteral("ButtonEndStation"));
    end->setAutoDefault(false);
    connect(end, &QPushButton::clicked, this, [this] {
        // Set before the check; on a wrong password the dialog is rejected with the flag still
        // true until the next showing clears it.
        endStation_ = true;
        ButtonOKClick();
    });
    buttons->addWidget(end);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The fitForFingers sheet is then extended, and its later QPushButton rule overrides the
    // button sizes with kKeySize and 22 px for every button, OK and Cancel included.
    operatorform::fitForFingers(*this);
    // Keys a finger can hit without touching its neighbours.
    setStyleSheet(styleSheet() + QStringLiteral("QPushButton { min-width: %1px; min-height: %1px; font-size: 22px; }")
                                     .arg(kKeySize));
}

QPushButton* TPassForm::addKey(const QString& caption, const QString& name) {
    auto* key = new QPushButton(caption, this);
    key->setObjectName(name);
    key->setAutoDefault(false);
    key->setFocusPolicy(Qt::NoFocus);  // typing on the keys keeps the focus in the field
    connect(key, &QPushButton::clicked, this, [this, caption] { AppendToEdit(caption); });
    return key;
}

QString TPassForm::typedText() const { return edit_->text(); }

void TPassForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs on every showing, so a form shown again does not keep the last typed text or
    // end-station choice.
    FormShow();
}

void TPassForm::FormShow() {
    edit_->clear();
    edit_->setFocus();
    endStation_ = false;
    // Centred on the test window, which covers the screen.
    operatorform::centre(*this);
}

// The whole text is replaced, so each letter goes at the end whatever the cursor position.
void TPassForm::AppendToEdit(const QString& text) { edit_->setText(edit_->text() + text); }

void TPassForm::BackSpace() {
    QString text = edit_->text();
    // Back Space on an empty field does nothing.
    if (!text.isEmpty()) {
        text.chop(1);
        edit_->setText(text);
    }
}

void TPassForm::ButtonOKClick() {
    if (OperatorInput::passwordMatches(edit_->text(), password_))
        accept();
    else
        reject();
}

void TPassForm::ButtonCancelClick() { reject(); }
