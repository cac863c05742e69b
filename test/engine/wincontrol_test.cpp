// The start-up navigation step: which chain each dialog answer leads to, the alternation
// after the cognitive-tests chain, and the ways the program ends.

#include "engine/wincontrol.h"
#include "support/hostfixture.h"
#include "support/probestep.h"

namespace {

using Marker = ProbeStep;

// Each test gets a navigation step named "WinControl" whose four dialog fields name form classes,
// plus five marker steps. Every marker is handed to the step as a TQFrame* property under its own
// name and also kept in markers, so a test can count which chain the step entered.
class WinControlTest : public HostTest {
protected:
    WinControlTest() {
        nav = add<TQWinControl>(QStringLiteral("WinControl"));
        nav->Start = QStringLiteral("TIntroductoryForm");
        nav->Demo = QStringLiteral("TIntroductoryForm1");
        nav->Exit = QStringLiteral("TExitForm");
        nav->Korvandi = QStringLiteral("TQuorvatOnlyForm");
        for (const char* name : {"StartVideo", "WebVideo", "TestVideo", "PsychOnlyVideo", "PsychEnd"}) {
            auto* m = add<Marker>(QString::fromLatin1(name));
            nav->setProperty(name, QVariant::fromValue(static_cast<TQFrame*>(m)));
            markers[QString::fromLatin1(name)] = m;
        }
    }
    // Queues one scripted answer: the next dialog of class form returns result.
    void answer(const QString& form, int result) {
        ScriptedDialogs::Answer a;
        a.formClass = form;
        a.result = result;
        dialogs().queue(a);
    }
    // Counts how often the named marker has run; the name must be one of the five added in the
    // constructor.
    int runs(const QString& name) { return markers[name]->runs; }

    TQWinControl* nav;
    QMap<QString, Marker*> markers;
};

// The first start answers 1 and enters PsychOnlyVideo. The second start has no answer queued and
// goes to PsychEnd without a dialog. The third start answers 2 and then 2 on the exit page, so
// TQuorvatOnlyForm is shown twice in all and the program ends with status 0.
TEST_F(WinControlTest, CognitiveChainAlternatesWithItsEnding) {
    nav->setProperty("NextWindow", QStringLiteral("inPsychOnly"));
    nav->setProperty("ShowExitPage", true);
    answer(QStringLiteral("TQuorvatOnlyForm"), 1);
    start(nav);
    EXPECT_EQ(runs(QStringLiteral("PsychOnlyVideo")), 1);
    start(nav);
    EXPECT_EQ(runs(QStringLiteral("PsychEnd")), 1);
    answer(QStringLiteral("TQuorvatOnlyForm"), 2);
    answer(QStringLiteral("TExitForm"), 2);
    start(nav);
    EXPECT_EQ(dialogs().shown(), QStringList({QStringLiteral("form: TQuorvatOnlyForm"), QStringLiteral("form: TQuorvatOnlyForm"),
                                              QStringLiteral("form: TExitForm")}));
    EXPECT_EQ(platform().exitStatus, 0);
}

TEST_F(WinControlTest, DemonstrationChooserAnswers) {
    struct Case {
        int demoAnswer;
        QString chain;
    };
    // Welcome answer 1 leads to StartVideo; the demonstration chooser's 5 leads to WebVideo and
    // its 8 to TestVideo. The count is taken before each start because the markers keep counting
    // across loop rounds.
    for (const Case& c : {Case{5, QStringLiteral("WebVideo")}, Case{8, QStringLiteral("TestVideo")}}) {
        nav->setProperty("NextWindow", QStringLiteral("inStart"));
        answer(QStringLiteral("TIntroductoryForm"), 1);
        start(nav);
        EXPECT_EQ(runs(QStringLiteral("StartVideo")) > 0, true);
        answer(QStringLiteral("TIntroductoryForm1"), c.demoAnswer);
        const int before = runs(c.chain);
        start(nav);
        EXPECT_EQ(runs(c.chain), before + 1) << c.demoAnswer;
    }
    // "Back" returns to the welcome dialog, whose cancel leads to the exit.
    nav->setProperty("NextWindow", QStringLiteral("inDemo"));
    // Answer 4 on the chooser is the "Back", and answer 2 on the welcome dialog is its cancel.
    answer(QStringLiteral("TIntroductoryForm1"), 4);
    answer(QStringLiteral("TIntroductoryForm"), 2);
    start(nav);
    EXPECT_EQ(platform().exitStatus, 0);
}

TEST_F(WinControlTest, UnknownTargetSaysByeAndExits) {
    // "inWeb" is not a target the step handles, so the step shows the bye message and exits.
    nav->setProperty("NextWindow", QStringLiteral("inWeb"));
    start(nav);
    EXPECT_EQ(dialogs().shown(), QStringList{QStringLiteral("message: Unknown target in Controlflow, bye !")});
    EXPECT_EQ(platform().exitStatus, 0);
}

TEST_F(WinControlTest, ADialogThatWasNeverSetCountsAsCancelled) {
    // With no form class named, the step shows no dialog and exits before PsychOnlyVideo runs.
    nav->Korvandi.clear();
    nav->setProperty("NextWindow", QStringLiteral("inPsychOnly"));
    start(nav);
    EXPECT_EQ(platform().exitStatus, 0);
    EXPECT_EQ(runs(QStringLiteral("PsychOnlyVideo")), 0);
}

TEST_F(WinControlTest, StopRestoresTheColourItFound) {
    // Running the chain sets the background to black; Stop puts back the green that was there
    // before.
    host().SetBackground(colors::Green);
    nav->setProperty("NextWindow", QStringLiteral("inPsychOnly"));
    answer(QStringLiteral("TQuorvatOnlyForm"), 1);
    start(nav);
    EXPECT_EQ(host().GetBackground(), colors::Black);
    nav->Stop();
    EXPECT_EQ(host().GetBackground(), colors::Green);
}

}  // namespace
