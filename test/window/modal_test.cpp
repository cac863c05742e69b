// Dialogs over the test window: the window behind takes no touch or key while one waits and
// takes them again afterwards, the dialog itself stays usable, and its own result comes
// back, also when it is closed by its frame.

#include "support/showndialog.h"
#include "window/modal.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CountingWindow : public QWidget {
public:
    int presses = 0, keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST(RunModal, TheWindowBehindTakesNoInputWhileTheDialogWaitsAndItsResultComesBack) {
    CountingWindow window;
    window.show();
    struct Case {
        const char* how;
        std::function<void(QDialog&)> close;
        int result;
    };
    const std::vector<Case> cases{
        {"chosen", [](QDialog& d) { d.done(8); }, 8},
        {"closed by its frame", [](QDialog& d) { d.close(); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        QDialog dialog(&window);
        bool shown = false, dialogEnabled = false;
        QTimer::singleShot(0, [&] {
            QDialog* d = shownDialog();
            shown = d == &dialog;
            dialogEnabled = dialog.isEnabled();
            QTest::mouseClick(&window, Qt::LeftButton);
            QTest::keyClick(&window, Qt::Key_3);
            if (d) c.close(*d);
        });
        EXPECT_EQ(runModal(dialog), c.result) << c.how;
        EXPECT_TRUE(shown) << c.how;
        EXPECT_TRUE(dialogEnabled) << c.how;
        EXPECT_EQ(window.presses, 0) << c.how;
        EXPECT_EQ(window.keys, 0) << c.how;
        // No window is blocked in Qt's sense, so none hands its focus on to the dialog.
        EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
    }
    QTest::mouseClick(&window, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_3);
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.keys, 1);
}

}  // namespace
