// The real session forms and wait window under the offscreen platform: the debriefing shows
// one row per restarted test and hands the operator's answers back through the station's
// dialogs; work behind the wait window runs off the interface thread.

#include "support/showndialog.h"
#include "window/backgroundwork.h"
#include "window/qtdialogs.h"
#include "window/sessionforms.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void whenShown(std::function<void(QDialog&)> act) {
    // The zero-delay timer fires only once an event loop runs, here the one `showForm` enters for
    // the modal dialog, so the dialog already exists when `act` looks for it.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = shownDialog();
        // A failed assertion returns from this lambda only, so `act` is never run on a missing
        // dialog.
        ASSERT_TRUE(dialog);
        act(*dialog);
    });
}

// Finds a widget by its object name and reports that name when it is absent; it uses EXPECT
// because gtest's ASSERT macros work only in functions returning void.
template <class T>
T* child(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

}  // namespace

TEST(SessionForms, DebriefingShowsARowPerRestartedTestAndReturnsTheAnswers) {
    QtDialogs dialogs;
    // The map carries values both ways: keys are widget names filled in before the form shows, and
    // after Ok they hold the operator's answers; two test names give rows 0 and 1, and Height 204
    // is the minimum height.
    QMap<QString, QString> fields{{"edFileName", "/data/packages/S7-1.pmb"},
                                  {"testname0", "Digit Span"},
                                  {"testname1", "Maze"},
                                  {"Height", "204"}};
    whenShown([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Debriefing");
        EXPECT_EQ(child<QLineEdit>(d, "edFileName")->text(), "/data/packages/S7-1.pmb");
        EXPECT_EQ(child<QLabel>(d, "testname1")->text(), "Maze");
        // Row 1 has a test name, so its reason box shows; row 2 has none, so its box stays hidden.
        EXPECT_FALSE(child<QComboBox>(d, "reason1")->isHidden());
        EXPECT_TRUE(child<QComboBox>(d, "reason2")->isHidden());
        EXPECT_EQ(child<QComboBox>(d, "reason0")->currentIndex(), -1) << "no reason is chosen for the operator";
        EXPECT_GE(d.height(), 204);
        child<QComboBox>(d, "reason0")->setCurrentText("Restroom");
        child<QComboBox>(d, "reason1")->setCurrentText("Other");
        QTest::keyClicks(child<QLineEdit>(d, "edID"), "OP1");
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // After Ok, the answers are written back: edID and the chosen reasons are added, reason2 is
    // left out because its row is hidden, and edFileName keeps its value.
    ASSERT_EQ(dialogs.showForm("TFinalFrm", fields), modal::Ok);
    EXPECT_EQ(fields.value("edID"), "OP1");
    EXPECT_EQ(fields.value("reason0"), "Restroom");
    EXPECT_EQ(fields.value("reason1"), "Other");
    EXPECT_FALSE(fields.contains("reason2"));
    EXPECT_EQ(fields.value("edFileName"), "/data/packages/S7-1.pmb");
}

TEST(SessionForms, InitialFormAsksForSubjectAndSession) {
    QtDialogs dialogs;
    QMap<QString, QString> fields{{"edSubject", ""}, {"lbVersion", "1"}};
    whenShown([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Test Administration");
        QTest::keyClicks(child<QLineEdit>(d, "edSubject"), "AB 12");
        // Index 1 comes back as "2" because the session list is stored one-based.
        child<QComboBox>(d, "lbVersion")->setCurrentIndex(1);
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_EQ(dialogs.showForm("TIniForm", fields), modal::Ok);
    EXPECT_EQ(fields.value("edSubject"), "AB 12");
    EXPECT_EQ(fields.value("lbVersion"), "2");
    // Closing the form with reject yields Cancel, not Ok.
    whenShown([](QDialog& d) { d.reject(); });
    EXPECT_EQ(dialogs.showForm("TIniForm", fields), modal::Cancel);
}

TEST(WaitWindow, WorkRunsOffTheInterfaceThreadWhileTheWindowShows) {
    TWaitWindow window;
    EXPECT_EQ(window.windowTitle(), "Please Wait...");
    QThread* worker = nullptr;
    bool shownDuringWork = false;
    // The interface thread looks at the window while the work is still going on.
    QTimer::singleShot(50, [&] { shownDuringWork = window.isVisible(); });
    runBehindWaitWindow(window, "Compressing sound files...", [&] {
        worker = QThread::currentThread();
        QThread::msleep(300);
    });
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_TRUE(shownDuringWork);
    EXPECT_EQ(window.text(), "Compressing sound files...");
    // The text set for the work remains afterwards, but the window is hidden once the work ends.
    EXPECT_FALSE(window.isVisible());
}

TEST(BackgroundJobs, AJobDoesNotHoldUpTheInterfaceAndReportsBackOnIt) {
    BackgroundJobs jobs;
    QThread* worker = nullptr;
    QThread* reportedOn = nullptr;
    QElapsedTimer t;
    t.start();
    jobs.start([&] { worker = QThread::currentThread(); QThread::msleep(300); },
               [&] { reportedOn = QThread::currentThread(); });
    // The job sleeps 300 ms, so a return within 100 ms shows that start queued it rather than ran
    // it.
    EXPECT_LT(t.elapsed(), 100) << "starting a job must not wait for it";
    EXPECT_EQ(jobs.running(), 1);
    while (!reportedOn && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(reportedOn, QThread::currentThread());
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(jobs.running(), 0);
}
