// The demonstration station's navigation dialogs under the offscreen platform: each choice,
// touched on its picture or button, closes the dialog with the modal result the navigation
// step reads; closing the window is a cancel; a picture the station lacks becomes a plain
// button with the same choice.

#include "window/navigationforms.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Turns a station picture name, which may use backslashes, into a file under the source tree's
// battery folder; "Pictures\\DialogBackground.jpg" becomes
// ".../battery/Pictures/DialogBackground.jpg". The copy is needed because replace works in place
// and name is const.
const auto kStationPictures = [](const QString& name) {
    return QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
};

// Opens the dialog, presses the child `choice` once it is shown, and returns the result.
int choose(const QString& formClass, const QString& choice,
           const std::function<QString(const QString&)>& pictures = kStationPictures) {
    // create returns null for a form class it does not know; the failure is recorded and -1 is
    // returned, so the caller's comparison fails as well.
    std::unique_ptr<NavigationForm> form(NavigationForm::create(formClass, pictures));
    EXPECT_TRUE(form) << formClass.toStdString();
    if (!form) return -1;
    // The zero-delay timer fires only once ask() is running its event loop, so the click reaches a
    // shown dialog; tying it to the form drops the call if the form is gone first.
    QTimer::singleShot(0, form.get(), [&] {
        auto* target = form->findChild<QWidget*>(choice);
        EXPECT_TRUE(target) << formClass.toStdString() << " has no " << choice.toStdString();
        // If the child is missing, rejecting ends the dialog's loop so the test fails instead of
        // waiting forever; the click lands at (5, 5) inside the child.
        if (target) QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        else form->reject();
    });
    return form->ask();
}

// The modal results a navigation step reads: 1 demonstration, 2 exit, 4 back, 5 work and 8
// cognitive; the exit form's Cancel shares 2 with Exit.
TEST(NavigationForms, EachChoiceGivesItsModalResult) {
    struct Case {
        const char *form, *choice;
        int result;
    };
    const Case cases[] = {
        {"TIntroductoryForm", "DemoImage", 1},   {"TIntroductoryForm", "ExitImage", 2},
        {"TIntroductoryForm1", "WorkImage", 5},  {"TIntroductoryForm1", "CognitiveImage", 8},
        {"TIntroductoryForm1", "BackImage", 4},  {"TIntroductoryForm1", "ExitImage", 2},
        {"TQuorvatOnlyForm", "DemoImage", 1},    {"TQuorvatOnlyForm", "ExitImage", 2},
        {"TExitForm", "Cancel", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose(QString::fromLatin1(c.form), QString::fromLatin1(c.choice)), c.result) << c.form << " " << c.choice;
}

// Checks text and layout without showing any form; isVisibleTo judges visibility against the form
// itself, so TIntroductoryForm1 owns a Cancel button that it hides, while TExitForm shows its own.
TEST(NavigationForms, CaptionsLabelsPicturesAndTheHiddenCancel) {
    std::unique_ptr<NavigationForm> chooser(NavigationForm::create(QStringLiteral("TIntroductoryForm1"), kStationPictures));
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("The Psychometric Testbattery"));
    auto* work = chooser->findChild<QLabel*>(QStringLiteral("WorkLabel"));
    ASSERT_TRUE(work);
    EXPECT_EQ(work->text(), QStringLiteral("Press this button to see a demonstration of the Work Performance Evaluation"));
    auto* background = chooser->findChild<QLabel*>(QStringLiteral("Background"));
    ASSERT_TRUE(background);
    // The background is a generated picture, so a null pixmap means the setup step has not been
    // run.
    EXPECT_FALSE(background->pixmap().isNull()) << "run ./do setup: the dialog background is generated";
    EXPECT_TRUE(chooser->findChild<QLabel*>(QStringLiteral("BackImage"))) << "a picture, not a fallback button";
    auto* cancel = chooser->findChild<QPushButton*>(QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isVisibleTo(chooser.get()));

    std::unique_ptr<NavigationForm> exitForm(NavigationForm::create(QStringLiteral("TExitForm"), kStationPictures));
    ASSERT_TRUE(exitForm);
    EXPECT_EQ(exitForm->windowTitle(), QStringLiteral("More Info"));
    EXPECT_TRUE(exitForm->findChild<QPushButton*>(QStringLiteral("Cancel"))->isVisibleTo(exitForm.get()));
    EXPECT_FALSE(exitForm->findChild<QWidget*>(QStringLiteral("DemoImage")));

    std::unique_ptr<NavigationForm> only(NavigationForm::create(QStringLiteral("TQuorvatOnlyForm"), kStationPictures));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->windowTitle(), QStringLiteral("Welcome to Tessivolta"));
    EXPECT_EQ(only->findChild<QLabel*>(QStringLiteral("Label"))->text(), QStringLiteral("Cognitive Performance Profile"));

    // An unknown form class yields no form at all.
    EXPECT_FALSE(NavigationForm::create(QStringLiteral("TNoSuchForm"), kStationPictures));
}

// Closing the window by its frame gives 2, the same result as Exit or Cancel.
TEST(NavigationForms, ClosingTheWindowCancels) {
    std::unique_ptr<NavigationForm> form(NavigationForm::create(QStringLiteral("TQuorvatOnlyForm"), kStationPictures));
    ASSERT_TRUE(form);
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    EXPECT_EQ(form->ask(), 2);
}

// The resolver points every picture at a path that does not exist, so each picture choice falls
// back to a push button that keeps the picture's object name, gets a text caption and returns the
// same result.
TEST(NavigationForms, AMissingPictureBecomesAButtonWithTheSameChoice) {
    const auto nowhere = [](const QString& name) { return QStringLiteral("/nonexistent/") + name; };
    std::unique_ptr<NavigationForm> form(NavigationForm::create(QStringLiteral("TQuorvatOnlyForm"), nowhere));
    ASSERT_TRUE(form);
    auto* demo = form->findChild<QPushButton*>(QStringLiteral("DemoImage"));
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->text(), QStringLiteral("Demonstration"));
    EXPECT_EQ(choose(QStringLiteral("TQuorvatOnlyForm"), QStringLiteral("DemoImage"), nowhere), 1);
}

// The background is scaled to each form's size and its top-left pixel is taken as the ground;
// every pixel whose gray differs from that by more than 60 joins one bounding rectangle. With a
// ground of 240, a pixel of gray 170 differs by 70 and counts. No visible child other than the
// background may intersect that rectangle.
TEST(NavigationForms, TheBackgroundsWordmarkLiesClearOfEveryChoiceAndLabel) {
    // The wordmark is whatever the background picture draws on its plain ground.
    const QImage picture = QImage(kStationPictures(QStringLiteral("Pictures\\DialogBackground.jpg"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    for (const char* formClass : {"TIntroductoryForm", "TIntroductoryForm1", "TQuorvatOnlyForm", "TExitForm"}) {
        std::unique_ptr<NavigationForm> form(NavigationForm::create(QString::fromLatin1(formClass), kStationPictures));
        ASSERT_TRUE(form);
        const QImage shown = picture.scaled(form->size());
        const int ground = qGray(shown.pixel(0, 0));
        QRect wordmark;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (std::abs(qGray(shown.pixel(x, y)) - ground) > 60) wordmark |= QRect(x, y, 1, 1);
        ASSERT_FALSE(wordmark.isEmpty()) << formClass;
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (child->objectName() == QLatin1String("Background") || !child->isVisibleTo(form.get())) continue;
            EXPECT_FALSE(child->geometry().intersects(wordmark))
                << formClass << ": " << child->objectName().toStdString() << " lies over the wordmark";
        }
    }
}

}  // namespace
