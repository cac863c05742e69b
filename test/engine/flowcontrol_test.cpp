// Sequencers in virtual time: the order of screens through demonstration, practice, the
// repeat-or-continue screen and the scored test, how a practice is judged, the three-part
// malingering sequence, the diagnostic run, the older sequencer, and loading their stored
// properties.

#include "engine/flowcontrol.h"
#include "engine/infoscreens.h"
#include "engine/results.h"
#include "engine/versioncontrol.h"
#include "support/hostfixture.h"

#include <deque>
#include <vector>

namespace {

// A message that notes in the session log when it is shown, so the screen order can be read
// from the log.
class LoggedFlash : public TQFlash {
public:
    using TQFlash::TQFlash;
    void Show(QBase* host, Handler onDone) override {
        // The line is written before the base Show runs, so it comes ahead of anything the message
        // leads to.
        host->Log(QStringLiteral("Flash: %1").arg(objectName()));
        TQFlash::Show(host, std::move(onDone));
    }
};

// A practice or test part: reports the scripted answers of each entry to the tally, then
// finishes 500 ms later.
class ScriptedTrials : public TQFrame {
public:
    using TQFrame::TQFrame;
    // Each run takes the next queued answer list. An empty queue scores nothing, but the part
    // still finishes 500 ms later, which is why the timings add 500 for every practice or
    // malingering part.
    void DoRun() override {
        TQFrame::DoRun();
        std::vector<bool> answers;
        if (!entries.empty()) {
            answers = entries.front();
            entries.pop_front();
        }
        for (bool correct : answers) TallyTrial(host(), correct);
        timer_.start(host()->scheduler(), 500, [this] {
            // The timer is killed first, so the part leaves no running timer behind once it hands
            // over.
            timer_.kill();
            Finish();
        });
    }
    void Stop() override {
        // Killing the pending timer keeps a stopped part from calling Finish 500 ms later.
        timer_.kill();
        TQFrame::Stop();
    }
    // One answer list is used per run, front first, so a queue scripts successive attempts.
    std::deque<std::vector<bool>> entries;

private:
    StepTimer timer_;
};

class FlowTest : public HostTest {
protected:
    // The log lines that show the order of screens.
    QStringList trace() {
        // takeLog empties the log, so each call returns only the lines written since the previous
        // call.
        QStringList out;
        for (const QString& line : takeLog())
            if (line.startsWith(QLatin1String("Go to frame")) || line.startsWith(QLatin1String("Flash:")))
                out << line;
        return out;
    }
    static QString go(const char* name) { return QStringLiteral("Go to frame: \"%1\".").arg(QLatin1String(name)); }
    static QString flash(const char* name) { return QStringLiteral("Flash: %1").arg(QLatin1String(name)); }

    LoggedFlash* message(const QString& name, int timeout = 300) {
        // The 300 ms default is the 300 added to the timings for each message shown.
        auto* f = add<LoggedFlash>(name);
        f->setProperty("Timeout", timeout);
        return f;
    }
    // A screen that goes on by itself after `ms`.
    TQInfo* timedScreen(const QString& name, int ms) {
        auto* s = add<TQInfo>(name);
        // With its button hidden and a time-out set, the screen goes on only when its time runs
        // out.
        s->setProperty("Timeout", ms);
        s->setProperty("ButtonVisible", false);
        return s;
    }

    // A test as the battery builds it: FC_VDS with demonstration, practice (with its
    // intro), a versioned scored test and the next title screen.
    void buildVisualDigitSpan() {
        form();
        // Timings used below: demo 1000 ms, practice intro 300, practice 500, every message 300,
        // each test version 2000, and 40000 for the repeat-or-continue screen's time-out.
        demo = timedScreen(QStringLiteral("VDSdemo"), 1000);
        practice = add<ScriptedTrials>(QStringLiteral("VDSprac"));
        practice->setIntro(message(QStringLiteral("PracticeNow")));
        auto* version = add<TQTestVersionControl>(QStringLiteral("VDSversion"));
        version->setVersionA(timedScreen(QStringLiteral("VDStest1"), 2000));
        version->setVersionB(timedScreen(QStringLiteral("VDStest2"), 2000));
        next = add<TQInfo>(QStringLiteral("RVDStitle"));
        fc = add<TQFlowControl>(QStringLiteral("FC_VDS"));
        fc->setDemo(demo);
        fc->setPractice(practice);
        fc->setRealTest(version);
        fc->setNextFrame(next);
        fc->setOnFail(message(QStringLiteral("TrialFailed")));
        fc->setOnPass(message(QStringLiteral("SovmRealTest")));
        fc->setOnTerminate(message(QStringLiteral("TestAborted")));
        // writtenInfo is the sequencer's own repeat-or-continue screen; it is set up here rather
        // than added as a component.
        info = fc->writtenInfo();
        info->setProperty("Timeout", 40000);
        info->setOnTimeout(message(QStringLiteral("LetsPractice")));
        info->setProperty("InfoText", QStringList{QStringLiteral("Watch again or practise.")});
        info->setProperty("Prompt1Text", QStringLiteral("Watch again"));
        info->setProperty("Prompt2Text", QStringLiteral("Go on"));
    }
    void press(int button) { touch(screen().buttons[button].bounds.center()); }

    TQInfo* demo = nullptr;
    ScriptedTrials* practice = nullptr;
    TQInfo* next = nullptr;
    TQFlowControl* fc = nullptr;
    TQWrittenInfo* info = nullptr;
};

TEST_F(FlowTest, FailedPracticeRepeatTimeOutPassThenScoredVersionAndNextTitle) {
    buildVisualDigitSpan();
    host().setControlMode(1);
    // The first practice gets one wrong answer and fails. The second gets one right answer and
    // passes under the default minimum score of 1.
    practice->entries = {{false}, {true}};
    start(fc);
    // 1000 + 300 + 500 + 300 + 1000 runs the demo, intro, failed practice, TrialFailed and the
    // demo again. This ends on the sequencer's own screen, logged as going to FC_VDS.
    advance(1000 + 300 + 500 + 300 + 1000);  // demo, intro, practice, message, demo again
    EXPECT_EQ(trace(), (QStringList{go("VDSdemo"), go("VDSprac"), flash("PracticeNow"), flash("TrialFailed"),
                                    go("VDSdemo"), go("FC_VDS")}));

    // The repeat-or-continue screen.
    EXPECT_EQ(screen().buttons[0].caption, QStringLiteral("REPEAT"));
    EXPECT_EQ(screen().buttons[1].caption, QStringLiteral("CONTINUE"));
    EXPECT_TRUE(screen().buttons[0].enabled && screen().buttons[1].enabled);
    EXPECT_EQ(screen().memo.caption, QStringLiteral("Watch again or practise.\n"));
    EXPECT_EQ(screen().digits[0].caption, QStringLiteral("Watch again"));
    EXPECT_EQ(screen().digits[1].caption, QStringLiteral("Go on"));
    EXPECT_TRUE(screen().whiteCard.visible);

    // REPEAT shows the demonstration once more and comes back to the same screen.
    press(0);
    EXPECT_FALSE(screen().buttons[1].enabled) << "a second press must be impossible";
    // The repeated demo takes 1000 ms, and then the sequencer's screen is shown again.
    advance(1000);
    EXPECT_EQ(trace(), (QStringList{go("VDSdemo"), go("FC_VDS")}));

    // Left alone, the screen shows its message and enters the practice without its intro.
    advance(39000);
    // 39000 ms after the screen came back is still 1000 short of its 40000 ms time-out.
    EXPECT_EQ(trace(), QStringList());
    // 1000 completes the time-out, then 300 for LetsPractice, 500 for the practice (which passes
    // on its second entry) and 300 for SovmRealTest.
    advance(1000 + 300 + 500 + 300);
    EXPECT_EQ(trace(), (QStringList{flash("LetsPractice"), go("VDSprac"), flash("SovmRealTest"), go("VDSversion"),
                                    go("VDStest2")}));
    // The chosen version's 2000 ms passes, and the sequence moves on to the next title with
    // nothing left on the return stack.
    advance(2000);
    EXPECT_EQ(trace(), QStringList{go("RVDStitle")});
    EXPECT_EQ(host().returnStackDepth(), 0);
}

TEST_F(FlowTest, ContinueRestartsThePracticeAndTheThirdFailureAbandonsTheTest) {
    buildVisualDigitSpan();
    // The third entry is empty: with no scored trial the tally stays 0, below the default minimum
    // score of 1, so that attempt fails too.
    practice->entries = {{false}, {false, false}, {}};
    start(fc);
    advance(1000 + 300 + 500 + 300 + 1000);
    takeLog();
    // Each CONTINUE runs the 300 ms intro and the 500 ms practice. Only after the second attempt
    // is there a TrialFailed message and a demo (300 + 1000) before the screen returns.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        press(1);  // CONTINUE: the practice again, with its intro
        advance(300 + 500);
        if (attempt == 2) {
            advance(300 + 1000);
            EXPECT_EQ(trace(), (QStringList{go("VDSprac"), flash("PracticeNow"), flash("TrialFailed"), go("VDSdemo"),
                                            go("FC_VDS")}));
        }
    }
    // After the third failure only TestAborted's 300 ms remains before the next title.
    advance(300);
    EXPECT_EQ(trace(), (QStringList{go("VDSprac"), flash("PracticeNow"), flash("TestAborted"), go("RVDStitle")}));
    EXPECT_EQ(host().returnStackDepth(), 0);
}

TEST_F(FlowTest, PracticeIsJudgedOnScoreAndTrials) {
    struct Case {
        int minScore, minTrials;
        std::vector<bool> answers;
        bool passes;
    };
    // A practice passes when the correct answers reach minScore and the trials reach minTrials.
    // For example, six wrong answers pass with 0 and 6, while five right ones fail because there
    // are only 5 trials.
    const std::vector<Case> cases{
        {1, 0, {false, true}, true},
        {1, 0, {false, false}, false},
        {1, 0, {}, false},  // nothing scored: the tally stays at 0 and 0
        {0, 6, {false, false, false, false, false, false}, true},
        {0, 6, {true, true, true, true, true}, false},
        {2, 3, {true, true, false}, true},
        {2, 3, {true, true}, false},
    };
    for (const Case& c : cases) {
        buildVisualDigitSpan();
        fc->setProperty("MinPracticeScore", c.minScore);
        fc->setProperty("MinPracticeTrials", c.minTrials);
        // Without the intro, 1000 for the demo and 500 for the practice bring the verdict message
        // to the end of the trace.
        practice->setIntro(nullptr);
        practice->entries = {c.answers};
        // A kept tally of 7 and 7 would pass every case, so the cases expected to fail show that
        // the practice counts from zero.
        host().tally() = {7, 7};  // left over from an earlier part: the practice starts afresh
        start(fc);
        advance(1000 + 500);
        const QStringList t = trace();
        EXPECT_EQ(t.last(), flash(c.passes ? "SovmRealTest" : "TrialFailed"))
            << "score >= " << c.minScore << ", trials >= " << c.minTrials << ", " << c.answers.size() << " answers";
        // Let this sequence come to rest before the next case.
        advance(300 + 2000);
        fc->Stop();
        takeLog();
    }
}

TEST_F(FlowTest, StopCancelsTheRepeatOrContinueScreen) {
    buildVisualDigitSpan();
    practice->entries = {{false}};
    start(fc);
    advance(1000 + 300 + 500 + 300 + 1000);
    EXPECT_EQ(host().currentFrame(), fc);
    takeLog();
    host().currentFrame()->Stop();
    // 60000 ms is well past the 40000 ms time-out, so any screen change after Stop would appear in
    // the trace.
    advance(60000);
    EXPECT_EQ(trace(), QStringList());
}

TEST_F(FlowTest, AnEmptySequencerGoesStraightOn) {
    form();
    auto* next = add<TQInfo>(QStringLiteral("Next"));
    auto* fc = add<TQFlowControl>(QStringLiteral("FC"));
    fc->setProperty("MinPracticeScore", 0);
    fc->setNextFrame(next);
    start(fc);
    EXPECT_EQ(trace(), QStringList{go("Next")});
}

TEST_F(FlowTest, RepeatFlowControlOffersTheScreenAfterEveryShowing) {
    form();
    auto* seq = add<TQRepeatFlowControl>(QStringLiteral("FC_TAP2"));
    seq->setDemo(timedScreen(QStringLiteral("TAP2demo"), 1000));
    auto* test = add<TQInfo>(QStringLiteral("TAP2test"));
    test->setIntro(message(QStringLiteral("RealStart")));
    test->setProperty("ButtonVisible", false);
    test->setProperty("Timeout", 100);
    seq->setRealTest(test);
    seq->setNextFrame(add<TQInfo>(QStringLiteral("REC1title")));
    seq->writtenInfo()->setProperty("Timeout", 5000);
    seq->writtenInfo()->setOnTimeout(message(QStringLiteral("LatsTest")));

    start(seq);
    advance(1000);
    // Button 0 (REPEAT) shows the demo again, and the sequencer's screen follows it as before.
    press(0);
    advance(1000);
    EXPECT_EQ(trace(), (QStringList{go("TAP2demo"), go("FC_TAP2"), go("TAP2demo"), go("FC_TAP2")}));
    // The time-out enters the test with skip-intro.
    advance(5000 + 300 + 100);
    EXPECT_EQ(trace(), (QStringList{flash("LatsTest"), go("TAP2test"), go("REC1title")}));

    // CONTINUE enters it with its intro; without a test the sequence goes on at once.
    start(seq);
    advance(1000);
    takeLog();
    press(1);
    advance(300 + 100);
    EXPECT_EQ(trace(), (QStringList{go("TAP2test"), flash("RealStart"), go("REC1title")}));
    // With the real test cleared, CONTINUE goes straight to the next screen without waiting.
    seq->setRealTest(nullptr);
    start(seq);
    advance(1000);
    takeLog();
    press(1);
    EXPECT_EQ(trace(), QStringList{go("REC1title")});
}

TEST_F(FlowTest, MalingeringThirdPartRunsOnlyAfterAWrongAnswer) {
    struct Case {
        std::vector<bool> part1, part2;
        bool thirdRuns;
    };
    const std::vector<Case> cases{
        {{true, true}, {true}, false},
        {{}, {}, false},  // parts without scored trials count as all correct
        {{true, false}, {true}, true},
        {{true}, {false}, true},
    };
    // The third part runs only when part 1 or part 2 reported a wrong answer. 1500 ms covers up to
    // three parts at 500 each.
    for (const Case& c : cases) {
        form();
        auto* mal = add<TQMalFlowControl>(QStringLiteral("MALcontrol"));
        auto* p1 = add<ScriptedTrials>(QStringLiteral("MALtest1"));
        auto* p2 = add<ScriptedTrials>(QStringLiteral("MALtest2"));
        auto* p3 = add<ScriptedTrials>(QStringLiteral("MALtest3"));
        p1->entries = {c.part1};
        p2->entries = {c.part2};
        mal->setPart1(p1);
        mal->setPart2(p2);
        mal->setPart3(p3);
        mal->setNextFrame(add<TQInfo>(QStringLiteral("VITtitle")));
        start(mal);
        advance(1500);
        QStringList expected{go("MALtest1"), go("MALtest2")};
        if (c.thirdRuns) expected << go("MALtest3");
        expected << go("VITtitle");
        EXPECT_EQ(trace(), expected);
    }
}

TEST_F(FlowTest, DiagnosticRunReportsTheTallyAndStays) {
    form();
    auto* db = add<TQDBFlowControl>(QStringLiteral("Debugger"));
    auto* subject = add<ScriptedTrials>(QStringLiteral("TAPtitle"));
    subject->entries = {{true, false, true}};
    db->setSubject(subject);
    start(db);
    // The diagnostic run opens a session itself. After the subject's 500 ms it shows the count of
    // results (3) and of correct answers (2), closes the session and stays on screen.
    EXPECT_TRUE(host().IsSessionOpen());
    advance(500);
    EXPECT_EQ(screen().memo.caption, QStringLiteral("Number of reported results: 3\nNumber of correct responses:2"));
    EXPECT_TRUE(screen().memo.visible);
    EXPECT_FALSE(host().IsSessionOpen());
    EXPECT_EQ(host().returnStackDepth(), 0);
    EXPECT_FALSE(platform().exitStatus) << "the run must not end";
}

TEST_F(FlowTest, OlderSequencerReplaysInstructionsAndCountsOnlyTheScore) {
    form();
    auto* tfc = add<TQTestFlowControl>(QStringLiteral("TFC"));
    auto* practice = add<ScriptedTrials>(QStringLiteral("Prac"));
    // Each screen of the older sequencer takes 100 ms; the practice takes 500 and each message
    // 300.
    tfc->setInfo(timedScreen(QStringLiteral("Instructions"), 100));
    tfc->setDemo(timedScreen(QStringLiteral("Demo"), 100));
    tfc->setPractice(practice);
    tfc->setRealTest(timedScreen(QStringLiteral("Test"), 100));
    tfc->setNextFrame(add<TQInfo>(QStringLiteral("Next")));
    tfc->setFailed(message(QStringLiteral("Failed")));
    tfc->setDoneWell(message(QStringLiteral("DoneWell")));
    tfc->setTerminate(message(QStringLiteral("Terminate")));
    tfc->setProperty("MaxAllowedFails", 1);

    // With MaxAllowedFails 1, the first failed practice replays from the instructions, and the
    // second practice passes.
    practice->entries = {{false}, {true}};
    start(tfc);
    advance(100 + 100 + 500 + 300 + 100 + 100 + 500 + 300 + 100);
    EXPECT_EQ(trace(), (QStringList{go("Instructions"), go("Demo"), go("Prac"), flash("Failed"), go("Instructions"),
                                    go("Demo"), go("Prac"), flash("DoneWell"), go("Test"), go("Next")}));

    // Without instructions after a failure and with no failure allowed: the first failure
    // abandons the test.
    tfc->setProperty("MaxAllowedFails", 0);
    // With DemoAfterInfo off, the trace below has the instructions but no demo.
    tfc->setProperty("DemoAfterInfo", false);
    practice->entries = {{false, false}};
    start(tfc);
    advance(100 + 500 + 300);
    EXPECT_EQ(trace(), (QStringList{go("Instructions"), go("Prac"), flash("Terminate"), go("Next")}));
}

TEST_F(FlowTest, StoredSequencersLoadNestedScreensAndKeepConstructorDefaults) {
    loadBattery(QStringLiteral(R"(
edition: TestBattery
components:
  - name: LetsPractice
    class: TQFlash
  - name: FC_VDS
    class: TQFlowControl
    WrittenInfo:
      Timeout: 40000
      OnTimeout: LetsPractice
      PromptText: Touch here
      ContinuePos: {Left: 55, Width: 40}
  - name: FC_Plain
    class: TQFlowControl
  - name: FC_Stored
    class: TQFlowControl
    MaxFails: 0
    MinPracticeScore: -1
  - name: TFC
    class: TQTestFlowControl
)"));
    auto* plain = qobject_cast<TQFlowControl*>(form().component(QStringLiteral("FC_Plain")));
    ASSERT_TRUE(plain);
    // FC_Plain stores nothing, so these are the values the constructor sets: MaxFails 2,
    // MinPracticeScore 1, MinPracticeTrials 0, and a 20000 ms time-out on its screen.
    EXPECT_EQ(plain->property("MaxFails").toInt(), 2);
    EXPECT_EQ(plain->property("MinPracticeScore").toInt(), 1);
    EXPECT_EQ(plain->property("MinPracticeTrials").toInt(), 0);
    EXPECT_EQ(plain->writtenInfo()->property("Timeout").toInt(), 20000);
    auto* stored = qobject_cast<TQFlowControl*>(form().component(QStringLiteral("FC_Stored")));
    // Stored values of 0 and -1 replace the defaults rather than being skipped.
    EXPECT_EQ(stored->property("MaxFails").toInt(), 0);
    EXPECT_EQ(stored->property("MinPracticeScore").toInt(), -1);
    EXPECT_EQ(form().component(QStringLiteral("TFC"))->property("MinimalPracticeScore").toInt(), 1);

    auto* fc = qobject_cast<TQFlowControl*>(form().component(QStringLiteral("FC_VDS")));
    TQWrittenInfo* info = fc->writtenInfo();
    EXPECT_EQ(info->property("Timeout").toInt(), 40000);
    EXPECT_EQ(info->onTimeout(), form().component(QStringLiteral("LetsPractice")));
    // The stored PromptText appears as Prompt1Text.
    EXPECT_EQ(info->property("Prompt1Text").toString(), QStringLiteral("Touch here"));
    // Only Left 55 and Width 40 were stored, giving a right edge of 55 + 40 = 95. The top and
    // bottom keep 70 and 80, and the repeat button keeps its default place.
    EXPECT_EQ(info->continuePos()->rect(), (PercentRect{55, 70, 95, 80}));
    EXPECT_EQ(info->repeatPos()->rect(), (PercentRect{10, 70, 40, 80}));
    EXPECT_EQ(info->property("RepeatCaption").toString(), QStringLiteral("REPEAT"));
}

}  // namespace
