/*
 * Builds the navigation dialogs by form class on a fixed 640 by 420 layout: a background picture,
 * touchable pictures, word-wrapped labels and push buttons at fixed rectangles. Each picture or
 * button closes the dialog through done() with its result, which ask() returns after runModal,
 * turning a rejection into modal::Cancel. Pictures are found through the picturePath function
 * passed in, and any that fail to load become visible buttons instead.
 */
#include "navigationforms.h"
#include "modal.h"

#include "engine/dialogs.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int kWidth = 640, kHeight = 420;

// A picture on a navigation dialog that chooses when pressed, as a touch screen expects.
class ChoicePicture : public QLabel {
public:
    // As a child of the dialog the picture is destroyed with it, so the plain dialog_ pointer
    // never outlives the dialog.
    ChoicePicture(const QPixmap& picture, int result, QDialog* dialog) : QLabel(dialog), result_(result), dialog_(dialog) {
        setPixmap(picture);
        // Scaled so the picture fills whatever rectangle addPicture gives it, whatever the file's
        // own size.
        setScaledContents(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button chooses, and the choice is made on the press rather than on release
        // as a push button would.
        if (e->button() == Qt::LeftButton) dialog_->done(result_);
    }

private:
    int result_;
    QDialog* dialog_;
};

}  // namespace

NavigationForm::NavigationForm(const std::function<QString(const QString&)>& picturePath, QWidget* parent)
    : QDialog(parent), picturePath_(picturePath) {
    setFixedSize(kWidth, kHeight);
    background_ = new QLabel(this);
    background_->setObjectName(QStringLiteral("Background"));
    background_->setGeometry(0, 0, kWidth, kHeight);
    background_->setScaledContents(true);
    // The file name is in the battery's backslash form and picturePath turns it into a path;
    // without a readable picture a flat dark colour fills the dialog instead.
    const QPixmap picture(picturePath_(QStringLiteral("Pictures\\DialogBackground.jpg")));
    if (!picture.isNull()) background_->setPixmap(picture);
    else background_->setStyleSheet(QStringLiteral("background-color: #1f2f5f;"));
}

NavigationForm* NavigationForm::create(const QString& formClass, const std::function<QString(const QString&)>& picturePath,
                                       QWidget* parent) {
    const QString demo = QStringLiteral("Pictures\\DemoButton.jpg"), exit = QStringLiteral("Pictures\\ExitButton.jpg");
    auto* f = new NavigationForm(picturePath, parent);
    f->setObjectName(formClass);
    // Every form has the introductory form's hidden "Cancel" button; TExitForm shows it.
    if (formClass == QLatin1String("TIntroductoryForm")) {
        f->setWindowTitle(QStringLiteral("Welcome to Tessivolta"));
        f->addPicture(QStringLiteral("DemoImage"), demo, QStringLiteral("Demonstration"), 1, {210, 150, 220, 80});
        f->addPicture(QStringLiteral("ExitImage"), exit, QStringLiteral("Exit"), modal::Cancel, {210, 260, 220, 80});
        // Created with its result but hidden, so it cannot be pressed on this form.
        f->addButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), modal::Cancel, {540, 380, 80, 28}, false);
    } else if (formClass == QLatin1String("TIntroductoryForm1")) {
        f->setWindowTitle(QStringLiteral("The Psychometric Testbattery"));
        f->addPicture(QStringLiteral("WorkImage"), QStringLiteral("Pictures\\WorkButton.jpg"), QStringLiteral("Work"), 5, {40, 110, 80, 80});
        f->addLabel(QStringLiteral("WorkLabel"),
                    QStringLiteral("Press this button to see a demonstration of the Work Performance Evaluation"), {140, 110, 460, 80});
        f->addPicture(QStringLiteral("CognitiveImage"), QStringLiteral("Pictures\\CognitiveButton.jpg"), QStringLiteral("Tests"), 8,
                      {40, 210, 80, 80});
        f->addLabel(QStringLiteral("CognitiveLabel"),
                    QStringLiteral("Press this Demonstration button to assess the Cognitive Performance Evaluation"), {140, 210, 460, 80});
        f->addPicture(QStringLiteral("BackImage"), QStringLiteral("Pictures\\BackButton.jpg"), QStringLiteral("Back"), 4, {40, 320, 220, 80});
        f->addPicture(QStringLiteral("ExitImage"), exit, QStringLiteral("Exit"), modal::Cancel, {380, 320, 220, 80});
        f->addButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), modal::Cancel, {540, 380, 80, 28}, false);
    } else if (formClass == QLatin1String("TExitForm")) {
        f->setWindowTitle(QStringLiteral("More Info"));
        // Here the Cancel button is shown, larger and nearer the middle, and is the form's only
        // control besides the background.
        f->addButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), modal::Cancel, {270, 300, 100, 40}, true);
    } else if (formClass == QLatin1String("TQuorvatOnlyForm")) {
        f->setWindowTitle(QStringLiteral("Welcome to Tessivolta"));
        f->addLabel(QStringLiteral("Label"), QStringLiteral("Cognitive Performance Profile"), {40, 70, 560, 50});
        f->addPicture(QStringLiteral("DemoImage"), demo, QStringLiteral("Demonstration"), 1, {210, 150, 220, 80});
        f->addPicture(QStringLiteral("ExitImage"), exit, QStringLiteral("Exit"), modal::Cancel, {210, 260, 220, 80});
        f->addButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), modal::Cancel, {540, 380, 80, 28}, false);
    } else {
        // An unknown class gets no dialog; the half-built form is deleted at once so nothing stays
        // parented to `parent`.
        delete f;
        return nullptr;
    }
    return f;
}

int NavigationForm::ask() {
    const int r = runModal(*this);
    // Rejected is 0, which reject() gives when the dialog is closed by its frame or Escape, and
    // which runModal returns when the dialog never showed; both reach the caller as modal::Cancel,
    // the same value as a Cancel choice.
    return r == QDialog::Rejected ? modal::Cancel : r;
}

void NavigationForm::addPicture(const QString& name, const QString& file, const QString& words, int result, const QRect& at) {
    const QPixmap picture(picturePath_(file));
    if (picture.isNull()) {
        // Falls back to a visible button with the choice's words, at the same rectangle and with
        // the same result, so the choice stays reachable.
        addButton(name, words, result, at, true);
        return;
    }
    auto* p = new ChoicePicture(picture, result, this);
    p->setObjectName(name);
    p->setGeometry(at);
}

void NavigationForm::addLabel(const QString& name, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setWordWrap(true);
    // White bold text, readable on the dark fallback colour of the background.
    l->setStyleSheet(QStringLiteral("color: white; font: bold 16px;"));
    l->setGeometry(at);
}

void NavigationForm::addButton(const QString& name, const QString& caption, int result, const QRect& at, bool visible) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(at);
    b->setVisible(visible);
    // The result is captured by value, so each button closes the dialog with its own choice.
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
}
