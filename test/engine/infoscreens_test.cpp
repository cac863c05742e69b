// Information screens: the continue button, time-outs and where they lead, going on after a
// sound, the session-opening screen's date and time, and pictures restoring the colour.

#include "engine/infoscreens.h"
#include "support/hostfixture.h"
#include "support/probestep.h"

#include <QRegularExpression>

namespace {

using Marker = ProbeStep;

using InfoTest = HostTest;

TEST_F(InfoTest, ShowsTextButtonAndProgress) {
    auto* info = add<TQInfo>(QStringLiteral("VDStitle"));
    info->setProperty("Caption", QStringLiteral("Number Memory Test"));
    // The two characters backslash and n in Text become a line break. Each InfoText line is then
    // appended with a line break of its own, which gives the memo checked below.
    info->setProperty("Text", QStringLiteral("First line\\nsecond line\n"));
    info->setProperty("InfoText", QStringList{QStringLiteral("more")});
    info->setProperty("ProgressPos", 6);
    info->setProperty("ProgressMax", 12);
    start(info);
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("Number Memory Test"));
    EXPECT_EQ(screen().memo.caption, QStringLiteral("First line\nsecond line\nmore\n"));
    EXPECT_TRUE(screen().buttons[0].visible);
    EXPECT_TRUE(screen().buttons[0].enabled);
    EXPECT_EQ(screen().buttons[0].caption, QStringLiteral("Continue"));
    // ButtonFontSize was not set here.
    EXPECT_EQ(screen().buttons[0].fontSize, 12);  // -1 means the host's default
    // The label is built from ProgressPos 6 and ProgressMax 12.
    EXPECT_EQ(screen().fields[0].label.caption, QStringLiteral("Overall Progress - 6 out of 12"));
    // The log records the button's placement and size in pixels.
    EXPECT_TRUE(log().contains(QStringLiteral("SetButton: \"Continue\" at 409, 537 of size 205 by 77.")));
}

TEST_F(InfoTest, TimeoutGoesThroughAfterTimeoutAndAPressThroughNextFrame) {
    auto* viaButton = add<Marker>(QStringLiteral("ViaButton"));
    auto* viaTimeout = add<Marker>(QStringLiteral("ViaTimeout"));
    auto* transit = add<TQTransit>(QStringLiteral("TrLate"));
    transit->setNextFrame(viaTimeout);
    auto* info = add<TQInfo>(QStringLiteral("Screen"));
    info->setProperty("Timeout", 2000);
    info->setAfterTimeout(transit);
    info->setNextFrame(viaButton);

    start(info);
    // The press lands 1 ms before the 2000 ms timeout would fire.
    advance(1999);
    touch(screen().buttons[0].bounds.center());
    EXPECT_EQ(viaButton->runs, 1);
    EXPECT_EQ(viaTimeout->runs, 0);
    advance(5000);
    EXPECT_EQ(viaTimeout->runs, 0);  // the press killed the timer

    // Starting the same screen again arms a fresh timer, and this time nothing presses it.
    start(info);
    advance(2000);
    EXPECT_EQ(viaTimeout->runs, 1);
    EXPECT_EQ(viaButton->runs, 1);
}

TEST_F(InfoTest, TimeoutLeavesTheButtonVisibleButDead) {
    auto* info = add<TQInfo>(QStringLiteral("Screen"));
    // The timeout fires after 1 ms, and its end returns to the sub-sequence handler below.
    info->setProperty("Timeout", 1);
    info->setProperty("ButtonFontSize", 20);
    int returned = 0;
    // Launched as a sub-sequence whose caller leaves the screen as it is.
    host().GoToFrame(info, Handler(info, [&](QObject*) { ++returned; }));
    start(info);
    advance(1);
    EXPECT_EQ(returned, 1);
    const ButtonItem& b = screen().buttons[0];
    EXPECT_TRUE(b.visible);
    EXPECT_FALSE(b.enabled);
    // After the timeout the button is reset to font size 12 and black, even though ButtonFontSize
    // was 20.
    EXPECT_EQ(b.fontSize, 12);
    EXPECT_EQ(b.fontColor, colors::Black);
    // The dead button ignores the touch, so the return handler is not called a second time.
    touch(b.bounds.center());
    EXPECT_EQ(returned, 1);
}

TEST_F(InfoTest, WithoutButtonTimerOrSoundItNeverEnds) {
    auto* next = add<Marker>(QStringLiteral("Next"));
    auto* info = add<TQInfo>(QStringLiteral("Screen"));
    info->setProperty("ButtonVisible", false);
    info->setNextFrame(next);
    start(info);
    // An hour of virtual time passes with no button, timer or sound to end the screen.
    advance(3600 * 1000);
    EXPECT_EQ(next->runs, 0);
    EXPECT_FALSE(screen().buttons[0].visible);
}

TEST_F(InfoTest, AdvanceAfterSoundGoesOnWhenTheSoundEnds) {
    writeSilentWav(dataPath(QStringLiteral("Wait.wav")), 1200);
    auto* next = add<Marker>(QStringLiteral("Next"));
    auto* info = add<TQInfo>(QStringLiteral("Title"));
    // The file on disk is Wait.wav but the property names wait.wav. Going on at exactly 1200 ms,
    // not at once, shows the sound was found and played.
    info->setProperty("SoundFile", QStringLiteral("wait.wav"));
    info->setProperty("ButtonVisible", false);
    info->setProperty("AdvanceAfterSound", true);
    info->setNextFrame(next);
    start(info);
    advance(1199);
    EXPECT_EQ(next->runs, 0);
    advance(1);
    EXPECT_EQ(next->runs, 1);
}

TEST_F(InfoTest, AMissingSoundStillLetsTheScreenGoOn) {
    auto* next = add<Marker>(QStringLiteral("Next"));
    auto* info = add<TQInfo>(QStringLiteral("Title"));
    info->setProperty("SoundFile", QStringLiteral("Sounds\\NotThere.wav"));
    info->setProperty("ButtonVisible", false);
    info->setProperty("AdvanceAfterSound", true);
    info->setNextFrame(next);
    start(info);
    // With the file missing, the screen goes on during start itself rather than waiting.
    EXPECT_EQ(next->runs, 1);
    const QStringList lines = log();
    // The open error must be followed, in this order, by the two lines that record the notify path
    // still running.
    const int error = lines.indexOf(QRegularExpression(QStringLiteral("^MediaPlayer Error: \".+\" at open\\.$")));
    ASSERT_GE(error, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.value(error + 1), QStringLiteral("Player wasn't allocated at PlayFileNotify."));
    EXPECT_EQ(lines.value(error + 2), QStringLiteral("PlayFileNotify Execute"));
}

TEST_F(InfoTest, StartWithSkipThisWritesDateAndTimeUnderTheNextStep) {
    auto* next = add<Marker>(QStringLiteral("WinControl"));
    auto* welcome = add<TQStart>(QStringLiteral("TestWelcome"));
    // SkipThis means the start screen goes straight to the next step.
    welcome->setProperty("SkipThis", true);
    welcome->setNextFrame(next);
    start(welcome);
    EXPECT_EQ(next->runs, 1);
    ASSERT_EQ(results().size(), 2);
    // The Date and Time results are written under the next step's name as their section.
    EXPECT_TRUE(results()[0].startsWith(QStringLiteral("WinControl\tDate\t")));
    EXPECT_TRUE(results()[1].startsWith(QStringLiteral("WinControl\tTime\t")));
}

TEST_F(InfoTest, CancelledSessionLeavesThePreviousScreen) {
    form(0);  // supervised: the initial form is asked and, unanswered, cancelled
    auto* welcome = add<TQStart>(QStringLiteral("TestWelcome"));
    host().SetInstruction(QStringLiteral("Menu"));
    start(welcome);
    // The unanswered form leaves the instruction that was set before the start screen, and no
    // session is opened.
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("Menu"));
    EXPECT_FALSE(host().IsSessionOpen());
    EXPECT_EQ(dialogs().shown(), QStringList{QStringLiteral("form: TIniForm")});
}

TEST_F(InfoTest, FinishWritesDateAndTimeThenClosesTheSession) {
    form();
    ASSERT_TRUE(host().StartSession());
    auto* finish = add<TQFinish>(QStringLiteral("TestFinished"));
    finish->setProperty("ButtonVisible", false);
    start(finish);
    // A finish screen adds two result lines and then closes the session it found open.
    EXPECT_EQ(results().size(), 2);
    EXPECT_FALSE(host().IsSessionOpen());
}

TEST_F(InfoTest, PictureColourAfterItsSound) {
    writeSilentWav(dataPath(QStringLiteral("short.wav")), 300);
    struct Case {
        const char* restore;
        Color after;
    };
    // Worked cases: the background is black while the 300 ms sound plays. Afterwards inLast
    // restores the green set before the picture, inBackground keeps black, and inDefault uses
    // ScrollBar.
    for (const Case& c : {Case{"inLast", colors::Green}, Case{"inBackground", colors::Black},
                          Case{"inDefault", colors::ScrollBar}}) {
        // Green is set before each case so that inLast has a known colour to bring back.
        host().SetBackground(colors::Green);
        auto* pic = add<TQPicture>(QStringLiteral("Pause"));
        pic->setProperty("SoundFile", QStringLiteral("short.wav"));
        pic->setProperty("RestoreColor", QString::fromLatin1(c.restore));
        start(pic);
        EXPECT_EQ(host().GetBackground(), colors::Black);
        advance(300);
        EXPECT_EQ(host().GetBackground(), c.after) << c.restore;
        delete pic;
    }
}

TEST_F(InfoTest, WebStepOpensTheAddressAndGoesOnAtOnce) {
    auto* next = add<Marker>(QStringLiteral("Next"));
    auto* web = add<TQWebQFrame>(QStringLiteral("DemoWebQuestionairre"));
    web->setProperty("sURL", QStringLiteral("https://example.org/q"));
    web->setNextFrame(next);
    start(web);
    // The address goes out as a platform request, and the step hands over without waiting for
    // anything.
    EXPECT_EQ(platform().requests, QStringList{QStringLiteral("open https://example.org/q")});
    EXPECT_EQ(next->runs, 1);
}

TEST(PersRect, PublishedOrderReproducesTheRectangle) {
    TPersRect r;
    // Setting the height after the top puts the bottom at top + height: 85 + 3 = 88.
    r.setTop(85);
    r.setHeight(3);
    EXPECT_EQ(r.rect(), (PercentRect{0, 85, 0, 88}));
    // The constructor takes left, top, right and bottom, so this rectangle is 20 wide and 10 high.
    TPersRect moved(40, 70, 60, 80);
    moved.setTop(10);
    // Each setter moves the rectangle and keeps its size: top 10 gives 10..20, and left 5 gives
    // 5..25.
    moved.setLeft(5);
    EXPECT_EQ(moved.rect(), (PercentRect{5, 10, 25, 20}));
}

}  // namespace
