// The operator's forms on a touch station, under the offscreen platform: every control a
// finger must hit is at least 48 pixels each way and the form stands in the middle of the test
// window; and the test window reads a Ctrl chord sent quickly (Ctrl let go before the key).

#include "support/hostfixture.h"
#include "support/showndialog.h"
#include "window/passwordform.h"
#include "window/qtdialogs.h"
#include "window/testwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The controls of `d` a finger must hit that are shown and smaller than 48 px either way.
QStringList tooSmall(QDialog& d) {
    QStringList small;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
        if (!w->isVisibleTo(&d)) continue;
        // An edit box is as wide as its form makes it; its height is what a finger needs.
        const bool narrowOk = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
        if (w->height() < 48 || (!narrowOk && w->width() < 48))
            small << QStringLiteral("%1 %2x%3").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()).arg(w->width()).arg(w->height());
    }
    return small;
}

TEST(OperatorForms, EveryFormIsFingerSizedAndCentredOnTheTestWindow) {
    QWidget window;
    window.setGeometry(0, 0, 1024, 768);
    window.show();
    QtDialogs dialogs;
    dialogs.setParent(&window);
    for (const char* formClass : {"TPassForm", "TIniForm", "TFinalFrm"}) {
        SCOPED_TRACE(formClass);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QDialog* d = shownDialog();
            ASSERT_TRUE(d);
            seen = true;
            EXPECT_EQ(tooSmall(*d), QStringList());
            EXPECT_LE((d->geometry().center() - window.geometry().center()).manhattanLength(), 4)
                << d->geometry().x() << "," << d->geometry().y() << " " << d->width() << "x" << d->height();
            d->reject();
        });
        QMap<QString, QString> fields{{QStringLiteral("testname0"), QStringLiteral("Digit Span")},
                                      {QStringLiteral("lbVersion"), QStringLiteral("1")}};
        dialogs.showForm(QString::fromLatin1(formClass), fields);
        EXPECT_TRUE(seen);
    }
    // And the questions the operator answers on the same screen.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QDialog* d = shownDialog();
        ASSERT_TRUE(d);
        seen = true;
        EXPECT_EQ(tooSmall(*d), QStringList());
        d->reject();
    });
    dialogs.message(QStringLiteral("Exit program now?"), QStringLiteral("Are You sure?"), MessageIcon::Question, MessageButtons::YesNo);
    EXPECT_TRUE(seen);
}

TEST(OperatorForms, EndStationClosesThePasswordFormOnlyWithTheRightPassword) {
    for (const auto& [typed, ends] : {std::pair{"jxd", true}, std::pair{"jxa", false}}) {
        TPassForm form(QStringLiteral("JXD"));
        form.show();
        QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("Password")), QString::fromLatin1(typed));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonEndStation")), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.endStationChosen(), ends) << typed;
    }
}

class QuickChord : public HostTest {};

TEST_F(QuickChord, CtrlLetGoBeforeTheKeyStillMakesTheChord) {
    form(0);
    TMulChoice window(host());
    QList<std::pair<int, Qt::KeyboardModifiers>> released;
    window.onKeyReleased = [&](int key, Qt::KeyboardModifiers m) { released.append({key, m}); };
    // Ctrl down, F1 down, Ctrl up, F1 up: the release of F1 carries no Ctrl of its own.
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&window, Qt::Key_F1, Qt::ControlModifier);
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(&window, Qt::Key_F1, Qt::NoModifier);
    // And a plain key afterwards is no chord.
    QTest::keyClick(&window, Qt::Key_F3);
    ASSERT_EQ(released.size(), 3);
    EXPECT_EQ(released[1], std::make_pair(int(Qt::Key_F1), Qt::KeyboardModifiers(Qt::ControlModifier)));
    EXPECT_EQ(released[2], std::make_pair(int(Qt::Key_F3), Qt::KeyboardModifiers(Qt::NoModifier)));
}

}  // namespace
