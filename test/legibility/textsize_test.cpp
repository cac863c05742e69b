// Text on the test window keeps the battery's sizes on a 1024 by 768 window and grows with
// the window, as the percent-placed controls it labels do; a button that takes no press
// (a demonstration's answers) keeps a caption that can be read.

#include "screencheck.h"
#include "window/screenpainter.h"

#include <gtest/gtest.h>

namespace legibility {
namespace {

// The height in pixels of the dark ink inside `r`.
int inkHeight(const QImage& image, const QRect& r) {
    int top = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// A digit key of the number-memory keypad: a quarter of a 40 % pad, the battery's default
// button font of 12 points.
int keyInkHeight(QSize window) {
    ScreenModel m;
    m.size = window;
    ButtonItem& key = m.buttons[7];
    key.visible = key.enabled = true;
    key.caption = QStringLiteral("8");
    key.bounds = QRect(window.width() * 40 / 100, window.height() * 50 / 100, window.width() / 10, window.height() / 10);
    return inkHeight(renderScreen(m), key.bounds.adjusted(4, 4, -4, -4));
}

TEST(TextSize, ButtonCaptionsAreTheBatterysSizeAt1024By768AndGrowWithTheWindow) {
    installFontSubstitutes();
    // 12 points on a 96-dpi screen are 16 pixels; a digit's ink is about 0.7 of that.
    const int reference = keyInkHeight(QSize(1024, 768));
    EXPECT_GE(reference, 10);
    EXPECT_LE(reference, 12);
    // 1920 by 1080 is 1.41 times as tall as 1024 by 768; 1280 by 800, 1.04 times.
    EXPECT_NEAR(keyInkHeight(QSize(1920, 1080)), reference * 1080 / 768.0, 1.5);
    EXPECT_NEAR(keyInkHeight(QSize(1280, 800)), reference * 800 / 768.0, 1.0);
}

TEST(TextSize, TheInstructionAndTheFlashMessageGrowWithTheWindowAndStillFit) {
    installFontSubstitutes();
    for (const QSize window : {QSize(1024, 768), QSize(1920, 1080)}) {
        ScreenModel m;
        m.size = window;
        m.flash.visible = true;
        m.flash.text = QStringLiteral("Wait until the tone is played before you copy what was shown to you.");
        m.flash.font.height = 19;
        m.flash.font.bold = true;
        m.flash.bounds = QRect((window.width() - 417) / 2, (window.height() - 114) / 2, 417, 114);
        for (const Finding& f : inspectScreen(m))
            EXPECT_TRUE(f.ok) << window.width() << "x" << window.height() << " " << f.control.toStdString() << " "
                              << kindName(f.kind) << " " << f.note.toStdString();
        const std::vector<ScreenText> texts = screenTexts(m);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].font.pixelSize(), window.height() == 768 ? 19 : 27);
    }
}

TEST(TextSize, ACaptionOnAButtonThatTakesNoPressCanStillBeRead) {
    installFontSubstitutes();
    ScreenModel m;
    m.size = QSize(1024, 768);
    for (int i : {0, 1}) {
        ButtonItem& b = m.buttons[i];
        b.visible = true;
        b.enabled = false;  // the spot-the-word demonstration's answers
        b.caption = i == 0 ? QStringLiteral("bread") : QStringLiteral("glot");
        b.bounds = QRect(51 + i * 553, 345, 368, 77);
    }
    int texts = 0;
    for (const Finding& f : inspectScreen(m)) {
        if (f.kind != Finding::Text) continue;
        ++texts;
        EXPECT_GE(f.ratio, kTextContrast) << f.control.toStdString() << " " << f.note.toStdString();
    }
    EXPECT_EQ(texts, 2);
}

}  // namespace
}  // namespace legibility
