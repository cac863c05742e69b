// The real password form under the offscreen platform: the on-screen keyboard, typing on a
// physical keyboard in lower case, a wrong password closing the form as cancelled, and the
// station's dialogs handing the typed text back.

#include "engine/dialogs.h"
#include "support/showndialog.h"
#include "window/passwordform.h"
#include "window/qtdialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Looks up an on-screen key by object name and records a failure naming any key that is missing;
// the result is null in that case.
QPushButton* key(TPassForm& form, const QString& name) {
    auto* b = form.findChild<QPushButton*>(name);
    EXPECT_TRUE(b) << name.toStdString();
    return b;
}

// Clicks only a key that exists, so one missing key fails the test without crashing the rest of
// it.
void tap(TPassForm& form, const QString& name) {
    if (QPushButton* b = key(form, name)) QTest::mouseClick(b, Qt::LeftButton);
}

QLineEdit* field(TPassForm& form) { return form.findChild<QLineEdit*>(QStringLiteral("Password")); }

// Each on-screen key adds its character, with KeySpace adding a blank, while the field shows only
// asterisks; the two BackSpaces remove "Q" and then the blank, leaving "JX" to be completed with
// D.
TEST(PasswordForm, OnScreenKeysTypeMaskedLettersAndTheRightPasswordIsAccepted) {
    TPassForm form(QStringLiteral("JXD"));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Password:"));
    for (const char* k : {"KeyJ", "KeyX", "KeySpace", "KeyQ"}) tap(form, QString::fromLatin1(k));
    EXPECT_EQ(form.typedText(), QStringLiteral("JX Q"));
    EXPECT_EQ(field(form)->displayText(), QStringLiteral("****"));
    tap(form, QStringLiteral("BackSpace"));
    tap(form, QStringLiteral("BackSpace"));
    tap(form, QStringLiteral("KeyD"));
    EXPECT_EQ(form.typedText(), QStringLiteral("JXD"));
    tap(form, QStringLiteral("ButtonOK"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Return presses OK. The password is compared without regard to case, so "JxD" is accepted, but a
// wrong letter, an empty field or a trailing blank cancels, and in every case the form closes
// after a single try.
TEST(PasswordForm, LowerCaseFromTheKeyboardIsAcceptedAndAWrongWordCancels) {
    struct Case {
        const char* typed;
        int result;
    };
    for (const Case& c : {Case{"jxd", QDialog::Accepted}, Case{"JxD", QDialog::Accepted}, Case{"jxa", QDialog::Rejected},
                          Case{"", QDialog::Rejected}, Case{"jxd ", QDialog::Rejected}}) {
        TPassForm form(QStringLiteral("JXD"));
        form.show();
        QTest::keyClicks(field(form), QString::fromLatin1(c.typed));
        QTest::keyClick(field(form), Qt::Key_Return);  // OK is the default button
        EXPECT_FALSE(form.isVisible()) << c.typed << ": no second try";
        EXPECT_EQ(form.result(), c.result) << c.typed;
    }
}

// Showing the form again clears what was typed before it was cancelled, and BackSpace on an empty
// field leaves it empty and the form open.
TEST(PasswordForm, ShowingEmptiesTheFieldAndBackSpaceStopsAtEmpty) {
    TPassForm form(QStringLiteral("JXD"));
    form.show();
    tap(form, QStringLiteral("KeyA"));
    tap(form, QStringLiteral("ButtonCancel"));
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.show();
    EXPECT_EQ(form.typedText(), QString());
    tap(form, QStringLiteral("BackSpace"));
    EXPECT_EQ(form.typedText(), QString());
    EXPECT_TRUE(form.isVisible());
}

// The station dialogs show the password form in their own modal loop, where the timer finds and
// fills it, and they write the typed text back under the "Password" field even when it is wrong;
// the return value separates Ok from Cancel.
TEST(PasswordForm, StationDialogsShowItModallyAndReturnTheTypedText) {
    QtDialogs dialogs;
    for (const auto& [typed, expected] : {std::pair{"jxd", modal::Ok}, std::pair{"abc", modal::Cancel}}) {
        QString seen;
        QTimer::singleShot(0, [&seen, typed = QString::fromLatin1(typed)] {
            auto* form = qobject_cast<TPassForm*>(shownDialog());
            if (!form) return;
            seen = form->windowTitle();
            QTest::keyClicks(field(*form), typed);
            tap(*form, QStringLiteral("ButtonOK"));
        });
        QMap<QString, QString> fields{{QStringLiteral("OperatorPassword"), QStringLiteral("JXD")}};
        EXPECT_EQ(dialogs.showForm(QStringLiteral("TPassForm"), fields), expected) << typed;
        EXPECT_EQ(seen, QStringLiteral("Password:"));
        EXPECT_EQ(fields.value(QStringLiteral("Password")), QString::fromLatin1(typed));
    }
}

}  // namespace
