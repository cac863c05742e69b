// The test window redraws only what changed: after every change a task makes, the window's
// pixels are those of the whole screen drawn afresh, and a lit target costs only its own area.
#include "engine/qtscheduler.h"
#include "host/fakemedia.h"
#include "host/recordingplatform.h"
#include "host/scripteddialogs.h"
#include "support/hostfixture.h"
#include "window/screenpainter.h"
#include "window/testwindow.h"

#include <QDir>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Notes the area of every paint of the window it watches.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

class TestWindowRedraw : public ::testing::Test {
protected:
    TestWindowRedraw() : media(scheduler), host(plainServices(scheduler, media, dialogs, platform)), window(host) {}

    // Lets every posted update be drawn, and the window prepare what it prepares while it
    // waits.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QTest::qWait(30);
    }
    // The pixels the window holds now: what its paints have left in its backing store, not a
    // fresh drawing of it.
    QImage onScreen() {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QtScheduler scheduler;
    FakeMedia media;
    ScriptedDialogs dialogs;
    RecordingPlatform platform;
    MulBase host;
    TMulChoice window;
};

std::string describe(QRect r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Where two images of one size differ first, as text; empty where they are equal.
QString firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, drawn afresh %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}

TEST_F(TestWindowRedraw, EveryChangeLeavesThePixelsOfTheWholeScreenDrawnAfresh) {
    window.present(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_EQ(window.size(), QSize(1024, 768));

    const PercentRect card{40, 5, 60, 35};
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"instruction", [&] { host.SetInstruction(QStringLiteral("Touch the red circle when it lights up")); }},
        {"answer buttons up",
         [&] {
             const char* captions[] = {"Table", "Green", "River", "Seven"};
             for (int i = 0; i < 4; ++i)
                 host.SetButton(i, QString::fromLatin1(captions[i]), {10 + 21 * i, 55, 28 + 21 * i, 75}, Handler(), 16, colors::Black);
         }},
        // The band and its caption come before the large digits: once the window has drawn
        // them, Qt draws a large digit of the caption's face a few levels differently at the
        // edges of its letters (in a whole-screen drawing too), so a digit the window drew
        // before would no longer match one drawn afresh.
        {"progress band up", [&] { host.SetProgress(3, 10, {10, 85, 90, 95}); }},
        {"progress band moved", [&] { host.SetProgress(7, 10, {10, 85, 90, 95}); }},
        {"targets and base set up",
         [&] {
             host.SetInstruction(QString());
             host.SetColorSpots({12, 30, 22, 45}, {34, 20, 44, 35}, {56, 20, 66, 35}, {78, 30, 88, 45}, colors::Silver);
             host.SetPurpleSpot({45, 80, 55, 95}, colors::Purple, Handler(), Handler());
         }},
        {"base ringed", [&] { host.SetSpotBorder(0, true); }},
        {"target lit", [&] { host.ActivateColorSpot(2, colors::Silver, Handler(), colors::Lime); }},
        {"another target lit", [&] { host.ActivateColorSpot(4, colors::Silver, Handler(), colors::Red); }},
        {"target put out", [&] { host.ActivateColorSpot(0, colors::Silver, Handler(), colors::Silver); }},
        {"digit on a white card",
         [&] {
             host.SetWhiteCard(card, colors::White);
             host.ShowDigit(0, QStringLiteral("7"), card, Handler(), colors::WindowText);
         }},
        {"next digit", [&] { host.ShowDigit(0, QStringLiteral("4"), card, Handler(), colors::WindowText); }},
        {"digit in colour", [&] { host.ShowDigit(1, QStringLiteral("5"), {5, 50, 25, 90}, Handler(), colors::Red); }},
        {"digit cleared", [&] { host.ShowDigit(0, QString(), card, Handler(), colors::WindowText); }},
        {"instruction over the card", [&] { host.SetInstruction(QStringLiteral("Now type the digits\\nin the order you saw them")); }},
        {"instruction changed", [&] { host.SetInstruction(QStringLiteral("Well done")); }},
        {"flash shown", [&] { host.ShowFlash(QStringLiteral("Too early!"), nullptr); }},
        {"flash hidden", [&] { host.HideFlash(); }},
        {"hand over a button", [&] { host.ShowHand(30, 60); }},
        {"hand pressing", [&] { host.ClickHand(60000, Handler()); }},
        {"hand moved on", [&] { host.ShowHand(60, 40); }},
        {"hand gone", [&] { host.HideHand(); }},
        {"buttons hidden", [&] { host.HideButtons(); }},
        {"dark background", [&] { host.SetBackground(colors::Black); }},
        {"screen cleared", [&] { host.ClearScreen(); }},
    };
    for (const auto& step : steps) {
        step.change();
        settle();
        const QImage shown = onScreen();
        const QImage afresh = renderScreen(host.model());
        const QString difference = firstDifference(shown, afresh);
        if (!difference.isEmpty()) {
            shown.save(QDir::temp().filePath(QStringLiteral("redraw-window.png")));
            afresh.save(QDir::temp().filePath(QStringLiteral("redraw-afresh.png")));
        }
        EXPECT_TRUE(difference.isEmpty()) << "after \"" << step.what << "\": " << difference.toStdString();
    }
}

TEST_F(TestWindowRedraw, ALitTargetOrANewDigitRedrawsOnlyItsOwnArea) {
    window.present(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const char* captions[] = {"Table", "Green", "River", "Seven"};
    host.SetInstruction(QStringLiteral("Touch the target that lights up"));
    for (int i = 0; i < 4; ++i)
        host.SetButton(i, QString::fromLatin1(captions[i]), {10 + 21 * i, 55, 28 + 21 * i, 75}, Handler(), 16, colors::Black);
    host.SetColorSpots({12, 30, 22, 45}, {34, 20, 44, 35}, {56, 20, 66, 35}, {78, 30, 88, 45}, colors::Silver);
    settle();

    PaintWatch watch;
    window.installEventFilter(&watch);
    // A screen at rest is not drawn again.
    QTest::qWait(100);
    EXPECT_TRUE(watch.painted.isEmpty()) << "painted " << describe(watch.painted.boundingRect());
    host.ActivateColorSpot(3, colors::Silver, Handler(), colors::Red);
    settle();
    // The yellow target: 56..66 % across and 20..35 % down a 1024 by 768 window.
    const QRect target(573, 153, 102, 115);
    ASSERT_FALSE(watch.painted.isEmpty());
    EXPECT_TRUE(target.adjusted(-2, -2, 2, 2).contains(watch.painted.boundingRect())) << "painted " << describe(watch.painted.boundingRect());

    const PercentRect card{40, 5, 60, 35};
    host.SetWhiteCard(card, colors::White);
    host.ShowDigit(0, QStringLiteral("7"), card, Handler(), colors::WindowText);
    settle();
    watch.painted = QRegion();
    host.ShowDigit(0, QStringLiteral("3"), card, Handler(), colors::WindowText);
    settle();
    // The card: 40..60 % across and 5..35 % down; the digit is two thirds of its height.
    const QRect cardRect(409, 38, 205, 230);
    ASSERT_FALSE(watch.painted.isEmpty());
    const int margin = cardRect.height() / 4;
    EXPECT_TRUE(cardRect.adjusted(-margin, -margin, margin, margin).contains(watch.painted.boundingRect()))
        << "painted " << describe(watch.painted.boundingRect());
    window.removeEventFilter(&watch);
}

}  // namespace
