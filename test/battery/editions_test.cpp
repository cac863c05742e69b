// The station's five editions as stored in battery/: each loads, and each shows the facts
// that set it apart from the battery it derives from (menu captions, the order its steps
// link in, progress counts, what the demonstrations leave out, the navigation chains).

#include "battery/loader.h"
#include "engine/admin.h"
#include "engine/wincontrol.h"
#include "support/hostfixture.h"

#include <QMetaProperty>

namespace {

// The battery folder of the source tree, loaded as it is stored, not a copy made for the test.
const QString kStation = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery");

// On a load failure this records a non-fatal failure with the loader's message and returns null,
// so each caller follows it with ASSERT_TRUE.
std::unique_ptr<ControlForm> loadStation(const char* edition) {
    LoadError error;
    auto form = BatteryLoader(batteryClasses()).load(kStation, QString::fromLatin1(edition), error);
    EXPECT_TRUE(form) << edition << ": " << error.toString().toStdString();
    return form;
}

// A missing component records a failure and yields an invalid QVariant, so the comparison that
// follows fails as well instead of dereferencing null.
QVariant prop(const ControlForm& form, const char* component, const char* property) {
    QObject* c = form.component(QString::fromLatin1(component));
    EXPECT_TRUE(c) << component;
    return c ? c->property(property) : QVariant();
}

// Turns an object-valued link into its component name; a null link gives "nil", which the tests
// use to mean the link is empty.
QString refName(const QVariant& v) {
    QObject* o = v.value<QObject*>();
    return o ? o->objectName() : QStringLiteral("nil");
}

// The step after `step` in its chain: its NextFrame; a sequencer counts as one step (its
// parts return to it); a choice of test versions that does not go on itself goes on through
// its first version.
QObject* after(QObject* step) {
    // When neither NextFrame nor VersionA is set, this returns null and the chain ends there.
    if (QObject* next = step->property("NextFrame").value<QObject*>()) return next;
    return step->property("VersionA").value<QObject*>();
}

// The steps a chain passes through from `from` until `until`, its end or a step seen before.
QStringList chain(const ControlForm& form, const QString& from, const QString& until) {
    // The loop stops at a null step (an unknown `from` gives an empty list), at a name already
    // listed (a cycle), or right after adding `until`, so `until` is the last entry when it is
    // reached.
    QStringList steps;
    for (QObject* s = form.component(from); s && !steps.contains(s->objectName()); s = after(s)) {
        steps << s->objectName();
        if (s->objectName() == until) break;
    }
    return steps;
}

// Core keeps tag 0 and puts "Go to End" at menu entry 17, linked to TestFinished; NameAt and
// FrameAt both index by menu position.
TEST(StationEditions, CoreNamesTheEndOfTheSessionGoToEnd) {
    auto core = loadStation("TControlFormCore");
    ASSERT_TRUE(core);
    EXPECT_EQ(core->tag(), 0);
    auto* menu = qobject_cast<TQAdmin*>(core->Administration());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->NameAt(17), QStringLiteral("Go to End"));
    ASSERT_TRUE(menu->FrameAt(17));
    EXPECT_EQ(menu->FrameAt(17)->objectName(), QStringLiteral("TestFinished"));
    // The rest of the menu is the full battery's.
    EXPECT_EQ(menu->NameAt(0), QStringLiteral("Start Administration"));
    EXPECT_EQ(menu->NameAt(9), QStringLiteral("Number Selection Test"));
    // Its welcome screen, like the full battery's, starts the diagnostic run over the tests
    // from tapping on; a session is opened from the menu's first entry.
    for (const char* edition : {"TControlFormBase", "TControlFormCore"}) {
        auto form = loadStation(edition);
        ASSERT_TRUE(form);
        EXPECT_EQ(refName(prop(*form, "WelcomeScreen", "NextFrame")), QStringLiteral("Debugger")) << edition;
        EXPECT_EQ(refName(prop(*form, "Debugger", "Subject")), QStringLiteral("TAPtitle")) << edition;
        // FrameAt(0) is wrapped in a QVariant so that refName turns a null entry into "nil" rather
        // than crashing.
        EXPECT_EQ(refName(QVariant::fromValue(qobject_cast<TQAdmin*>(form->Administration())->FrameAt(0))), QStringLiteral("TestWelcome"))
            << edition;
    }
}

TEST(StationEditions, StalRunsFourteenTestsWithoutNumberSelectionThenTheQuestionnaire) {
    auto stal = loadStation("TControlFormStal");
    ASSERT_TRUE(stal);
    EXPECT_EQ(stal->tag(), 0);

    QObject* rsa = stal->component(QStringLiteral("RSA1"));
    ASSERT_TRUE(rsa);
    EXPECT_STREQ(rsa->metaObject()->className(), "StoredRsaKey");
    EXPECT_EQ(rsa->property("KeyBits").toInt(), 0) << "kb0512";
    EXPECT_EQ(rsa->property("SymKeyLength").toInt(), 0) << "sk64";

    EXPECT_TRUE(prop(*stal, "WelcomeScreen", "ButtonVisible").toBool());
    EXPECT_EQ(refName(prop(*stal, "WelcomeScreen", "NextFrame")), QStringLiteral("Debugger"));

    // The session's chain, title screen by title screen, with progress out of 14.
    const QStringList titles{QStringLiteral("TAPtitle"), QStringLiteral("RTtitle"), QStringLiteral("TEtitle"),
                             QStringLiteral("REC1title"), QStringLiteral("SpotTheWordTitle"), QStringLiteral("SOVMtitle"),
                             QStringLiteral("VDStitle"), QStringLiteral("RVDStitle"), QStringLiteral("VITtitle"),
                             QStringLiteral("SATtitle"), QStringLiteral("REC2title"), QStringLiteral("FAStitle"),
                             QStringLiteral("WMemTitle"), QStringLiteral("ExeTitle")};
    // The chain runs from TestWelcome; only the title screens are kept, in the order met, so the
    // equality checks both that all fourteen are reached and their order, while the steps between
    // them are ignored.
    const QStringList session = chain(*stal, QStringLiteral("TestWelcome"), QStringLiteral("TestFinished"));
    QStringList reached;
    for (const QString& step : session)
        if (titles.contains(step)) reached << step;
    EXPECT_EQ(reached, titles) << session.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(session.contains(QStringLiteral("MALtitle")));
    // This guards the tail comparison: the chain must have at least three steps before its last
    // three are compared.
    ASSERT_GE(session.size(), 3);
    EXPECT_EQ(session.mid(session.size() - 3),
              (QStringList{QStringLiteral("FC_Exe"), QStringLiteral("QuestionnaireTitle"), QStringLiteral("TestFinished")}));
    // Each title's ProgressPos is its index in `titles` and its ProgressMax is 14; for example
    // RTtitle is 1 of 14 and ExeTitle is 13 of 14.
    for (int i = 0; i < titles.size(); ++i) {
        const QByteArray t = titles[i].toLatin1();
        EXPECT_EQ(prop(*stal, t, "ProgressPos").toInt(), i) << t.constData();
        EXPECT_EQ(prop(*stal, t, "ProgressMax").toInt(), 14) << t.constData();
        EXPECT_EQ(prop(*stal, t, "SoundFile").toString(), QStringLiteral("Sounds\\Wait.wav")) << t.constData();
    }

    auto* menu = qobject_cast<TQAdmin*>(stal->Administration());
    ASSERT_TRUE(menu);
    // Menu entries 14 and 15 point at the last two titles, WMemTitle and ExeTitle, and both carry
    // a caption.
    ASSERT_TRUE(menu->FrameAt(14) && menu->FrameAt(15));
    EXPECT_EQ(menu->FrameAt(14)->objectName(), QStringLiteral("WMemTitle"));
    EXPECT_EQ(menu->FrameAt(15)->objectName(), QStringLiteral("ExeTitle"));
    EXPECT_FALSE(menu->NameAt(14).isEmpty());
    EXPECT_FALSE(menu->NameAt(15).isEmpty());
    EXPECT_EQ(prop(*stal, "SOVMdemo", "SoundFile2").toString(), QStringLiteral("Sounds\\Wait1.wav"));
}

// Demo has tag 1, and every component that declares a RealTest property has that link empty.
TEST(StationEditions, DemoIsUnattendedWithoutAnyScoredTest) {
    auto demo = loadStation("TControlFormDemo");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->tag(), 1);
    int sequencers = 0;
    for (QObject* c : demo->children()) {
        // A component counts as a sequencer only if its class declares RealTest; the count above
        // 10 shows the check was not vacuous.
        if (c->metaObject()->indexOfProperty("RealTest") < 0) continue;
        ++sequencers;
        EXPECT_EQ(refName(c->property("RealTest")), QStringLiteral("nil")) << c->objectName().toStdString();
    }
    EXPECT_GT(sequencers, 10);
    EXPECT_EQ(refName(prop(*demo, "FC_TE", "NextFrame")), QStringLiteral("SpotTheWordTitle"));
    EXPECT_EQ(refName(prop(*demo, "FC_SAT2", "NextFrame")), QStringLiteral("WMemTitle"));
    EXPECT_EQ(prop(*demo, "WelcomeScreen", "Timeout").toInt(), 1);
    EXPECT_EQ(refName(prop(*demo, "WelcomeScreen", "NextFrame")), QStringLiteral("TestWelcome"));
    EXPECT_EQ(prop(*demo, "TestFinished", "Caption").toString(), QStringLiteral("Thank You!\\n \\nPress Alt-F4 to exit."));
    for (const char* recall : {"REC2test1", "REC2test2"}) {
        // Both recognition steps hold a list of one empty string, not an empty list.
        EXPECT_EQ(prop(*demo, recall, "WordsAll").toStringList(), QStringList{QString()}) << recall;
        EXPECT_EQ(prop(*demo, recall, "WordsRecognise").toStringList(), QStringList{QString()}) << recall;
    }
    // What Stal changed is kept.
    EXPECT_EQ(prop(*demo, "TAPtitle", "ProgressMax").toInt(), 14);
    EXPECT_TRUE(demo->component(QStringLiteral("RSA1")));
}

// DemoOnly has tag 1, and its welcome screen goes through TestWelcome straight to the navigation
// step, WinControl.
TEST(StationEditions, DemoOnlyAsksItsDialogsAndToursTwelveDemonstrations) {
    auto demoOnly = loadStation("TControlFormDemoOnly");
    ASSERT_TRUE(demoOnly);
    EXPECT_EQ(demoOnly->tag(), 1);
    EXPECT_EQ(chain(*demoOnly, QStringLiteral("WelcomeScreen"), QStringLiteral("WinControl")),
              (QStringList{QStringLiteral("WelcomeScreen"), QStringLiteral("TestWelcome"), QStringLiteral("WinControl")}));
    EXPECT_EQ(prop(*demoOnly, "TestWelcome", "Caption").toString(),
              QStringLiteral("Welcome To ZMK Psychometric Test Battery Demonstration"));
    EXPECT_TRUE(prop(*demoOnly, "TestWelcome", "SkipThis").toBool());

    auto* nav = qobject_cast<TQWinControl*>(demoOnly->component(QStringLiteral("WinControl")));
    ASSERT_TRUE(nav);
    // The navigation step starts at the psychometric-only window and shows the exit page; its four
    // form-name fields are compared as plain strings.
    EXPECT_EQ(nav->nextWindow(), TQWinControl::inPsychOnly);
    EXPECT_TRUE(nav->property("ShowExitPage").toBool());
    EXPECT_EQ(nav->Start, QStringLiteral("TIntroductoryForm"));
    EXPECT_EQ(nav->Demo, QStringLiteral("TIntroductoryForm1"));
    EXPECT_EQ(nav->Exit, QStringLiteral("TExitForm"));
    EXPECT_EQ(nav->Korvandi, QStringLiteral("TQuorvatOnlyForm"));

    // Every chain the navigation step starts comes back to it.
    const QStringList winControl{QStringLiteral("WinControl")};
    // Each expected chain ends with `winControl` appended, because chain() includes the step it
    // stops at.
    EXPECT_EQ(chain(*demoOnly, QStringLiteral("StartBlack"), QStringLiteral("WinControl")),
              QStringList({QStringLiteral("StartBlack"), QStringLiteral("StartIntro"), QStringLiteral("StartBlack2"),
                           QStringLiteral("StartVideo")}) + winControl);
    const QStringList web = chain(*demoOnly, QStringLiteral("WebVideo"), QStringLiteral("WinControl"));
    QStringList pages;
    for (const QString& s : web)
        if (s.startsWith(QStringLiteral("WebDemo"))) pages << s;
    EXPECT_EQ(pages, (QStringList{QStringLiteral("WebDemo1"), QStringLiteral("WebDemo2"), QStringLiteral("WebDemo3"),
                                  QStringLiteral("WebDemo4"), QStringLiteral("WebDemo5")}));
    // Twelve steps: 1 video + 5 pages + 4 pauses between them + 2 (the closing BlackPicture pause
    // and WinControl).
    EXPECT_EQ(web.size(), 1 + 5 + 4 + 2) << "video, five pages, four pauses, the closing pause, back";
    EXPECT_EQ(web.mid(web.size() - 2), QStringList({QStringLiteral("BlackPicture")}) + winControl);
    EXPECT_EQ(chain(*demoOnly, QStringLiteral("PsychOnlyEnd"), QStringLiteral("WinControl")),
              QStringList({QStringLiteral("PsychOnlyEnd"), QStringLiteral("BlackPicture")}) + winControl);
    EXPECT_EQ(prop(*demoOnly, "PsychOnlyEnd", "SoundFile").toString(), QStringLiteral("Sounds\\Zudiz2.wav"));
    EXPECT_EQ(prop(*demoOnly, "BlackPicture", "SoundFile").toString(), QStringLiteral("Sounds\\Wait2.wav"));
    for (const auto& [video, file] : {std::pair{"StartVideo", "Sounds\\Welcome1new.mpg"}, {"WebVideo", "Sounds\\WorkPerformance.mpg"},
                                      {"TestVideo", "Sounds\\CognitivePerformance.mpg"}, {"PsychOnlyVideo", "Sounds\\Welcome2.mpg"}}) {
        EXPECT_STREQ(demoOnly->component(QString::fromLatin1(video))->metaObject()->className(), "TQVideo") << video;
        EXPECT_EQ(prop(*demoOnly, video, "SoundFile").toString(), QString::fromLatin1(file)) << video;
    }

    // The tour, from either video: title, demonstration, pause, twelve times.
    struct Item {
        const char *caption, *title, *demo, *demoClass;
        bool shortDemo;
        const char* pause;
    };
    const Item tour[] = {
        {"Tapping Test", "TAPtitle", "TAP1ShortDemo", "TQShortTappDemo", false, "TAPBlack"},
        {"Choice Reaction Time Test", "RTtitle", "RTdemo", "TQChoiceRTDemo", true, "RTBlack"},
        {"Timing", "TEtitle", "TEdemo", "TQTimeEstimDemo", false, "TEBlack"},
        {"Vocabulary Recall Test", "REC1title", "REC1Demo", "TQRecallDemo", false, "RECBlack"},
        {"Spot The Real Word Test", "SpotTheWordTitle", "STWdemo", "TQChoiceDemo", true, "STWBlack"},
        {"Span of Visual Memory Test", "SOVMtitle", "SOVMdemo", "TQSovmDemo", true, "SOVMBlack"},
        {"Number Memory Test", "VDStitle", "VDSdemo", "TQVDSdemo", true, "VDSBlack"},
        {"Word Interference Test", "VITtitle", "VIT1demo", "TQVITdemo", false, "VITBlack"},
        {"Switching of Attention Test", "SATtitle", "SAT2demo", "TQSATdemo", true, "SATBlack"},
        {"Word Generation Test", "FAStitle", "FASDemo", "TQRecallDemo", false, "FASBlack"},
        {"Working Memory Task", "WMemTitle", "WMemDemo", "TQWorkMemDemo", true, "WMBlack"},
        {"Executive Function Test", "ExeTitle", "ExeDemo", "TQMazeDemo", true, "BlackPicture"},
    };
    QStringList expected;
    // Title, demonstration and pause for each of the 12 stops, then WinControl: 37 names; mid(1)
    // below drops the starting video from the chain.
    for (const Item& item : tour) expected << QString::fromLatin1(item.title) << QString::fromLatin1(item.demo) << QString::fromLatin1(item.pause);
    expected << winControl;
    for (const char* video : {"TestVideo", "PsychOnlyVideo"})
        EXPECT_EQ(chain(*demoOnly, QString::fromLatin1(video), QStringLiteral("WinControl")).mid(1), expected) << video;
    // The psychometric-only intro runs through its own pauses and video into TAPtitle, the tour's
    // first title.
    EXPECT_EQ(chain(*demoOnly, QStringLiteral("PsychOnlyBlack"), QStringLiteral("TAPtitle")),
              (QStringList{QStringLiteral("PsychOnlyBlack"), QStringLiteral("PsychOnlyIntro"), QStringLiteral("PsychOnlyBlack2"),
                           QStringLiteral("PsychOnlyVideo"), QStringLiteral("TAPtitle")}));
    // Stop n shows progress n of 12, plays Wait.wav and moves on by itself after the sound, with
    // no button.
    for (int n = 0; n < 12; ++n) {
        const Item& item = tour[n];
        EXPECT_EQ(prop(*demoOnly, item.title, "Caption").toString(), QString::fromLatin1(item.caption));
        EXPECT_EQ(prop(*demoOnly, item.title, "ProgressPos").toInt(), n) << item.title;
        EXPECT_EQ(prop(*demoOnly, item.title, "ProgressMax").toInt(), 12) << item.title;
        EXPECT_EQ(prop(*demoOnly, item.title, "SoundFile").toString(), QStringLiteral("Sounds\\Wait.wav")) << item.title;
        EXPECT_FALSE(prop(*demoOnly, item.title, "ButtonVisible").toBool()) << item.title;
        EXPECT_TRUE(prop(*demoOnly, item.title, "AdvanceAfterSound").toBool()) << item.title;
        QObject* demo = demoOnly->component(QString::fromLatin1(item.demo));
        ASSERT_TRUE(demo) << item.demo;
        EXPECT_STREQ(demo->metaObject()->className(), item.demoClass);
        if (item.shortDemo) EXPECT_TRUE(demo->property("ShortDemo").toBool()) << item.demo;
        // BlackPicture is skipped here because its sound is Wait2.wav, checked above, while the
        // other pauses play Wait1.wav.
        if (QByteArray(item.pause) != "BlackPicture")
            EXPECT_EQ(prop(*demoOnly, item.pause, "SoundFile").toString(), QStringLiteral("Sounds\\Wait1.wav")) << item.pause;
    }
    EXPECT_EQ(prop(*demoOnly, "TAP1ShortDemo", "Duration").toInt(), 30000);

    auto* menu = qobject_cast<TQAdmin*>(demoOnly->Administration());
    ASSERT_TRUE(menu);
    const char* captions[] = {"Go to Beginnning", "Tapping", "Choice Reaction Time", "Timing Test", "Vocabulary Recall Test",
                              "Spot The Real Word Test", "Span of Visual Memory Test", "Number Memory Test",
                              "Word Interference Test", "Switching of Attention", "Word Generation Test",
                              "Working Memory Task", "Executive Task Test"};
    // Entries 0 to 12 carry the captions in this table, entries 13 to 16 are empty, and entry 17
    // is "Black", linked to BlackPicture.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(menu->NameAt(i), QString::fromLatin1(captions[i])) << i;
    for (int i = 13; i < 17; ++i) EXPECT_TRUE(menu->NameAt(i).isEmpty()) << i;
    EXPECT_EQ(menu->NameAt(17), QStringLiteral("Black"));
    ASSERT_TRUE(menu->FrameAt(17));
    EXPECT_EQ(menu->FrameAt(17)->objectName(), QStringLiteral("BlackPicture"));
    // Entry i points at the title of tour stop i-1, since entry 0 is the "go to beginning" entry.
    for (int i = 1; i < 13; ++i) {
        ASSERT_TRUE(menu->FrameAt(i)) << i;
        EXPECT_EQ(menu->FrameAt(i)->objectName(), QString::fromLatin1(tour[i - 1].title)) << i;
    }
}

// With no edition named, the loader picks TControlFormDemoOnly from the station's folder.
TEST(StationEditions, TheStationRunsTheDemonstrationOnlyEditionWhenNoneIsNamed) {
    LoadError error;
    EXPECT_EQ(BatteryLoader::defaultEdition(kStation, error), QStringLiteral("TControlFormDemoOnly")) << error.toString().toStdString();
}

}  // namespace
