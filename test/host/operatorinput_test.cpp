// Operator input: keys that jump to the menu's entries (only while a session is open), the
// pause key, ending an unfinished administration, leaving the demonstration, and the hot
// spot's password. A jump stops the running step and leaves the return stack as it is.

#include "engine/admin.h"
#include "engine/flowcontrol.h"
#include "engine/infoscreens.h"
#include "engine/results.h"
#include "host/operatorinput.h"
#include "support/hostfixture.h"

namespace {

// A step that notes its entries and aborts and then waits.
class Probe : public TQFrame {
public:
    using TQFrame::TQFrame;
    void DoRun() override {
        TQFrame::DoRun();
        ++runs;
    }
    void Stop() override {
        ++stops;
        TQFrame::Stop();
    }
    using TQFrame::Finish;
    int runs = 0;
    int stops = 0;
};

class OperatorTest : public HostTest {
protected:
    // A battery with the operator menu (entries 0..17 on probes), a pause screen and a step
    // that is running when the operator acts.
    void build(int tag) {
        form(tag);
        admin = add<TQAdmin>(QStringLiteral("Administration"));
        for (int i = 0; i < TQAdmin::kEntries; ++i) {
            entries[i] = add<Probe>(QStringLiteral("Title%1").arg(i));
            admin->setFrameAt(i, entries[i]);
            admin->setNameAt(i, QStringLiteral("Entry %1").arg(i));
        }
        pauseScreen = add<Probe>(QStringLiteral("Pause"));
        running = add<Probe>(QStringLiteral("Running"));
        input = std::make_unique<OperatorInput>(host());
        host().onHotSpotDoubleClick = [this] { input->hotSpotDoubleClicked(); };
    }
    void openSession() {
        if (!host().demonstrationMode())
            dialogs().queue({QStringLiteral("TIniForm"), modal::Ok, MessageAnswer::Cancel,
                             {{QStringLiteral("edSubject"), QStringLiteral("S7")}}});
        ASSERT_TRUE(host().StartSession());
    }
    void answerMessage(MessageAnswer a) { dialogs().queue({QString(), modal::Cancel, a, {}}); }
    void answerPassword(int result, const QString& typed) {
        dialogs().queue({QStringLiteral("TPassForm"), result, MessageAnswer::Cancel, {{QStringLiteral("Password"), typed}}});
    }
    // The entries entered since the last call, in order.
    QStringList jumps() {
        QStringList out;
        for (const QString& line : takeLog())
            if (line.startsWith(QLatin1String("Go to frame")) || line.startsWith(QLatin1String("Operator")))
                out << line;
        return out;
    }
    static QString go(const QString& name) { return QStringLiteral("Go to frame: \"%1\".").arg(name); }
    static QString intervention() { return QStringLiteral("Operator's interventon."); }
    void doubleTap() {
        const QPoint p = screen().hotSpot().center();
        press(p);
        advance(100);
        press(p);
    }

    TQAdmin* admin = nullptr;
    Probe* entries[TQAdmin::kEntries] = {};
    Probe* pauseScreen = nullptr;
    Probe* running = nullptr;
    std::unique_ptr<OperatorInput> input;
};

TEST_F(OperatorTest, MenuKeysNeedAnOpenSession) {
    build(0);
    start(running);
    takeLog();
    for (const char* key : {"F3", "3", "Pause", "Q"}) EXPECT_TRUE(input->keyReleased(QString::fromLatin1(key)));
    EXPECT_EQ(running->stops, 0);
    EXPECT_EQ(entries[3]->runs, 0);
    EXPECT_EQ(pauseScreen->runs, 0);
    EXPECT_EQ(host().currentFrame(), running);
}

TEST_F(OperatorTest, KeysJumpToTheirMenuEntries) {
    build(0);
    openSession();
    struct Case {
        const char* key;
        int entry;  // -1: not an operator key
    };
    const std::vector<Case> cases{
        {"1", 1},   {"3", 3},   {"9", 9},   {"0", 10},  {"Q", 11},  {"W", 12},   {"E", 13},  {"R", 14},
        {"T", 15},  {"Y", 16},  {"F1", 1},  {"F3", 3},  {"F10", 10}, {"F11", 11}, {"F12", 12}, {"Num+3", -1},
        {"U", -1},  {"Ctrl+3", -1},
    };
    for (const Case& c : cases) {
        start(running);
        const int stopsBefore = running->stops;
        takeLog();
        ASSERT_TRUE(input->keyReleased(QString::fromLatin1(c.key))) << c.key;
        if (c.entry < 0) {
            EXPECT_EQ(running->stops, stopsBefore) << c.key;
            EXPECT_EQ(jumps(), QStringList()) << c.key;
            continue;
        }
        EXPECT_EQ(running->stops, stopsBefore + 1) << c.key;
        EXPECT_EQ(jumps(), (QStringList{intervention(), go(QStringLiteral("Title%1").arg(c.entry))})) << c.key;
        EXPECT_EQ(host().currentFrame(), entries[c.entry]);
    }
    // The window's own key codes take the same path; keypad digits are not operator keys.
    start(running);
    takeLog();
    input->keyReleased(Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(jumps(), QStringList());
    input->keyReleased(Qt::Key_3, Qt::NoModifier);
    EXPECT_EQ(jumps(), (QStringList{intervention(), go(QStringLiteral("Title3"))}));
    EXPECT_FALSE(input->keyReleased(QStringLiteral("NoSuchKey")));
}

TEST_F(OperatorTest, AnEntryWithoutAStepIsNoJump) {
    build(0);
    openSession();
    admin->setFrameAt(5, nullptr);
    start(running);
    input->keyReleased(QStringLiteral("5"));
    EXPECT_EQ(running->stops, 0);
    EXPECT_EQ(host().currentFrame(), running);
}

// A jump in the middle of a practice: the practice is stopped, the chosen title runs, and the
// sequencer still waiting on the return stack takes over when that chain ends.
TEST_F(OperatorTest, AJumpInTheMiddleOfASequenceLeavesTheReturnStack) {
    build(0);
    openSession();
    auto* demo = add<TQInfo>(QStringLiteral("VDSdemo"));
    demo->setProperty("Timeout", 1000);
    demo->setProperty("ButtonVisible", false);
    auto* practice = add<Probe>(QStringLiteral("VDSprac"));
    auto* test = add<Probe>(QStringLiteral("VDStest1"));
    auto* fc = add<TQFlowControl>(QStringLiteral("FC_VDS"));
    fc->setDemo(demo);
    fc->setPractice(practice);
    fc->setRealTest(test);
    auto* title = add<TQInfo>(QStringLiteral("TEtitle"));
    admin->setFrameAt(3, title);

    start(fc);
    advance(1000);
    TallyTrial(&host(), true);  // the practice has answered once when the operator steps in
    EXPECT_EQ(host().currentFrame(), practice);
    EXPECT_EQ(jumps(), (QStringList{go(QStringLiteral("VDSdemo")), go(QStringLiteral("VDSprac"))}));

    input->keyReleased(QStringLiteral("3"));
    EXPECT_EQ(practice->stops, 1);
    EXPECT_EQ(jumps(), (QStringList{intervention(), go(QStringLiteral("TEtitle"))}));
    EXPECT_EQ(host().returnStackDepth(), 1);

    // The title has no next step: its end resumes the interrupted sequencer, which judges
    // the practice and starts the scored test.
    touch(screen().buttons[0].bounds.center());
    EXPECT_EQ(jumps(), QStringList{go(QStringLiteral("VDStest1"))});
    EXPECT_EQ(test->runs, 1);
}

TEST_F(OperatorTest, PauseStopsTheStepAndShowsThePauseScreen) {
    build(0);
    openSession();
    int returned = 0;
    host().GoToFrame(running, Handler(running, [&](QObject*) { ++returned; }));
    start(running);
    takeLog();
    input->keyReleased(QStringLiteral("Pause"));
    EXPECT_EQ(running->stops, 1);
    EXPECT_EQ(jumps(), QStringList{go(QStringLiteral("Pause"))});
    EXPECT_EQ(pauseScreen->runs, 1);
    EXPECT_EQ(host().returnStackDepth(), 1);
    EXPECT_EQ(returned, 0);
}

TEST_F(OperatorTest, AJumpTakesTheStoppedStepsMessageOffTheScreenForGood) {
    // A message before the step's own screen and one after it, with the next step waiting: the
    // jump ends either at once, and when its time would have run out nothing happens: the
    // stopped step does not go on, the next step is not entered, the entry keeps its sound.
    build(0);
    openSession();
    auto* message = add<TQFlash>(QStringLiteral("Loading"));
    message->setProperty("Timeout", 500);
    message->setProperty("SoundFile", QStringLiteral("Sounds\\Wait.wav"));
    entries[3]->setProperty("SoundFile", QStringLiteral("Sounds\\Entry.wav"));
    running->setIntro(message);
    running->setFarewell(message);
    running->setNextFrame(entries[5]);
    for (const bool afterTheScreen : {false, true}) {
        running->runs = 0;
        start(running);
        if (afterTheScreen) {
            advance(600);
            ASSERT_EQ(running->runs, 1);
            running->Finish();
        }
        advance(100);
        ASSERT_TRUE(screen().flash.visible) << afterTheScreen;
        input->keyReleased(QStringLiteral("3"));
        EXPECT_FALSE(screen().flash.visible) << afterTheScreen;
        takeLog();
        advance(2000);
        EXPECT_EQ(running->runs, afterTheScreen ? 1 : 0);
        EXPECT_EQ(entries[5]->runs, 0) << afterTheScreen;
        EXPECT_EQ(host().currentFrame(), entries[3]);
        EXPECT_EQ(takeLog().filter(QStringLiteral("StopPlay")), QStringList()) << afterTheScreen;
    }
}

TEST_F(OperatorTest, CtrlF1EndsAnOpenAdministrationOnlyAfterAYes) {
    build(0);
    start(running);
    takeLog();
    // No session: straight to the start, no question.
    input->keyReleased(QStringLiteral("Ctrl+F1"));
    EXPECT_EQ(dialogs().shown(), QStringList());
    EXPECT_EQ(jumps(), (QStringList{intervention(), go(QStringLiteral("Title0"))}));
    EXPECT_EQ(running->stops, 1);

    openSession();
    start(running);
    takeLog();
    answerMessage(MessageAnswer::No);
    input->keyReleased(QStringLiteral("Ctrl+F1"));
    EXPECT_EQ(dialogs().shown().last(), QStringLiteral("message: Administration was not terminated, yet. Terminate now?"));
    EXPECT_EQ(jumps(), QStringList());
    EXPECT_EQ(running->stops, 1);

    answerMessage(MessageAnswer::Yes);
    input->keyReleased(QStringLiteral("Ctrl+F1"));
    EXPECT_EQ(running->stops, 2);
    EXPECT_EQ(jumps(), (QStringList{intervention(), go(QStringLiteral("Title17")), intervention(),
                                    go(QStringLiteral("Title0"))}));
    EXPECT_EQ(entries[17]->stops, 1) << "the closing entry is stopped before the start runs";
}

TEST_F(OperatorTest, CtrlF11EndsTheAdministrationThenOpensTheDebriefing) {
    build(0);
    openSession();
    start(running);
    takeLog();
    answerMessage(MessageAnswer::Yes);
    input->keyReleased(QStringLiteral("Ctrl+F11"));
    EXPECT_EQ(jumps(), (QStringList{intervention(), go(QStringLiteral("Title17"))}));
    EXPECT_EQ(dialogs().shown().last(), QStringLiteral("form: TFinalFrm"));

    const qsizetype shown = dialogs().shown().size();
    answerMessage(MessageAnswer::No);
    input->keyReleased(QStringLiteral("Ctrl+F11"));
    EXPECT_EQ(dialogs().shown().size(), shown + 1) << "after No only the question was shown";
}

TEST_F(OperatorTest, CtrlKeysAreIgnoredInTheDemonstration) {
    build(1);
    openSession();
    start(running);
    takeLog();
    input->keyReleased(QStringLiteral("Ctrl+F1"));
    input->keyReleased(QStringLiteral("Ctrl+F11"));
    EXPECT_EQ(dialogs().shown(), QStringList());
    EXPECT_EQ(jumps(), QStringList());
}

TEST_F(OperatorTest, EscDoesNothingInSupervisedMode) {
    build(0);
    openSession();
    start(running);
    input->keyReleased(QStringLiteral("Esc"));
    EXPECT_EQ(dialogs().shown(), QStringList{QStringLiteral("form: TIniForm")});
    EXPECT_EQ(running->stops, 0);
    EXPECT_TRUE(platform().requests.isEmpty());
}

TEST_F(OperatorTest, EscLeavesTheDemonstrationAfterAYes) {
    build(1);
    openSession();
    start(running);
    int hidden = 0;
    input->hideWindow = [&] { ++hidden; };
    answerMessage(MessageAnswer::No);
    input->keyReleased(QStringLiteral("Esc"));
    EXPECT_EQ(dialogs().shown().last(), QStringLiteral("message: Exit program now?"));
    EXPECT_EQ(running->stops, 0);
    EXPECT_TRUE(platform().requests.isEmpty());

    answerMessage(MessageAnswer::Yes);
    input->keyReleased(QStringLiteral("Esc"));
    EXPECT_EQ(running->stops, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(dialogs().shown().last(), QStringLiteral("form: TExitForm"));
    EXPECT_EQ(platform().requests, QStringList{QStringLiteral("close window")});
}

TEST_F(OperatorTest, HotSpotAsksThePasswordBeforeShowingTheMenu) {
    struct Case {
        int result;
        const char* typed;
        bool opens;
    };
    const std::vector<Case> cases{
        {modal::Ok, "JXD", true}, {modal::Ok, "jxd", true},     {modal::Ok, "JXDX", false},
        {modal::Ok, "", false},   {modal::Cancel, "JXD", false},
    };
    build(0);
    for (const Case& c : cases) {
        start(running);
        const int stopsBefore = running->stops;
        answerPassword(c.result, QString::fromLatin1(c.typed));
        doubleTap();
        EXPECT_EQ(dialogs().shown().last(), QStringLiteral("form: TPassForm"));
        EXPECT_EQ(running->stops - stopsBefore, c.opens ? 1 : 0) << c.typed;
        EXPECT_EQ(host().currentFrame(), c.opens ? static_cast<TQFrameBase*>(admin) : running) << c.typed;
        // Without a session the menu offers only its first entry.
        EXPECT_EQ(screen().buttons[0].visible, c.opens) << c.typed;
        EXPECT_FALSE(screen().buttons[1].visible);
    }
}

TEST_F(OperatorTest, TheStationsOwnPasswordReplacesTheBuiltInOne) {
    build(0);
    input = std::make_unique<OperatorInput>(host(), QStringLiteral("Kestrel"));
    start(running);
    answerPassword(modal::Ok, QStringLiteral("JXD"));
    input->hotSpotDoubleClicked();
    EXPECT_EQ(host().currentFrame(), running);
    answerPassword(modal::Ok, QStringLiteral("KESTREL"));
    input->hotSpotDoubleClicked();
    EXPECT_EQ(host().currentFrame(), admin);
}

// A step with a sound of 1000 ms and a timer of 2000 ms that notes, on the battery's clock and
// on the wall clock, when each came to its end.
class TimedStep : public TQFrame {
public:
    using TQFrame::TQFrame;
    void DoRun() override {
        TQFrame::DoRun();
        startedMs = host()->scheduler().nowMs();
        startedAt = host()->scheduler().wallClock();
        timer = host()->scheduler().start(2000, [this] { note(QStringLiteral("timer")); }, false);
    }
    void SoundDone() override { note(QStringLiteral("sound")); }
    void Stop() override {
        host()->scheduler().kill(timer);
        TQFrame::Stop();
    }
    void note(const QString& what) {
        const Scheduler& s = host()->scheduler();
        ends << QStringLiteral("%1 at %2 (wall %3)").arg(what).arg(s.nowMs() - startedMs).arg(startedAt.msecsTo(s.wallClock()));
    }
    qint64 startedMs = 0;
    QDateTime startedAt;
    TimerId timer = 0;
    QStringList ends;
};

TEST_F(OperatorTest, ThePasswordFormHoldsTheRunningStepsTimersAndSound) {
    // The operator double-taps 400 ms into the step and takes 5 s over the form. Cancel, a
    // wrong password: the step's sound and timer end as long after its start as without the
    // hold, on the battery's clock; on the wall clock 5 s later. OK stops the step instead.
    struct Case {
        int result;
        const char* typed;
        QStringList ends;
        bool stopped;
    };
    const std::vector<Case> cases{
        {modal::Cancel, "", {"sound at 1000 (wall 6000)", "timer at 2000 (wall 7000)"}, false},
        {modal::Ok, "JXQ", {"sound at 1000 (wall 6000)", "timer at 2000 (wall 7000)"}, false},
        {modal::Ok, "JXD", {}, true},
    };
    build(0);
    writeNarrations({1000});
    dialogs().whileOpen = [this](const QString&) { advance(5000); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* step = add<TimedStep>(QStringLiteral("Timed"));
        step->setProperty("SoundFile", QStringLiteral("n1.wav"));
        host().resize(QSize(1024, 768));
        start(step);
        advance(300);
        takeLog();
        answerPassword(c.result, QString::fromLatin1(c.typed));
        doubleTap();  // two presses 100 ms apart: the form opens 400 ms in
        EXPECT_EQ(takeLog().filter(QStringLiteral("Held")),
                  QStringList{QStringLiteral("Held \"Timed\" for 5.000 s (operator's password form)")});
        advance(10000);
        EXPECT_EQ(step->ends, c.ends);
        EXPECT_EQ(host().currentFrame() == admin, c.stopped);
        EXPECT_FALSE(clock().held());
        delete step;
    }
}

TEST_F(OperatorTest, EndStationAsksToEndTheSessionAndToSaveItBeforeTheProgramEnds) {
    build(0);
    openSession();
    start(running);
    auto endStation = [this](const QString& typed, std::initializer_list<MessageAnswer> answers) {
        dialogs().queue({QStringLiteral("TPassForm"), modal::Ok, MessageAnswer::Cancel,
                         {{QStringLiteral("Password"), typed}, {QStringLiteral("Action"), QStringLiteral("end")}}});
        for (MessageAnswer a : answers) answerMessage(a);
        input->hotSpotDoubleClicked();
    };
    // A wrong password ends nothing; No to ending the running session neither.
    endStation(QStringLiteral("ABC"), {});
    endStation(QStringLiteral("jxd"), {MessageAnswer::No});
    EXPECT_TRUE(platform().requests.isEmpty());
    EXPECT_EQ(host().currentFrame(), running);

    // Yes: the session ends (entry 17), the unsaved session is offered for saving (No), and
    // the program ends after its own question.
    endStation(QStringLiteral("JXD"), {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes});
    const QStringList asked = dialogs().shown().mid(dialogs().shown().size() - 4);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("form: TPassForm"),
                                  QStringLiteral("message: Administration was not terminated, yet. Terminate now?"),
                                  QStringLiteral("message: Test results for \"S7-1\" haven't been saved, yet. Do you want to save them now?"),
                                  QStringLiteral("message: Exit program now?")}));
    EXPECT_EQ(platform().requests, QStringList{QStringLiteral("exit 0")});
}

}  // namespace
