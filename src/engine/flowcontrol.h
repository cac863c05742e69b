#pragma once
// The sequencers: invisible steps that run a test's parts (demonstration, practice, scored
// test) as sub-sequences, judge the practice from the answer tally and decide what comes
// next. Each part is launched with a return handler and hands control back through
// FrameFinished when its chain ends.

#include "frame.h"
#include "percentrect.h"

#include <QPointer>
#include <QStringList>

// The repeat-or-continue screen shown after a demonstration: written instructions, a REPEAT
// and a CONTINUE button, a prompt strip, and a wait after which the screen chooses by
// itself. Owned by its sequencer and stored as nested properties of it.
class TQWrittenInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList InfoText MEMBER infoText_)
    Q_PROPERTY(QString ContinueCaption MEMBER continueCaption_)
    Q_PROPERTY(TPersRect* ContinuePos READ continuePos)
    Q_PROPERTY(TQFlash* OnTimeout READ onTimeout WRITE setOnTimeout)
    Q_PROPERTY(TPersRect* PromptPos READ promptPos)
    Q_PROPERTY(QString PromptSoundFile MEMBER promptSoundFile_)
    Q_PROPERTY(QString Prompt1Text READ prompt1Text WRITE setPrompt1Text)
    Q_PROPERTY(QString Prompt2Text MEMBER prompt2Text_)
    Q_PROPERTY(QString RepeatCaption MEMBER repeatCaption_)
    Q_PROPERTY(TPersRect* RepeatPos READ repeatPos)
    Q_PROPERTY(int TextBottom MEMBER textBottom_)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    // Older batteries store the left prompt under this name.
    Q_PROPERTY(QString PromptText READ prompt1Text WRITE setPrompt1Text)
public:
    explicit TQWrittenInfo(QObject* owner = nullptr);

    // Shows the screen; exactly one of the three handlers is called, once.
    void Present(QBase* host, Handler onTimeout, Handler onContinue, Handler onRepeat);
    // The screen is abandoned (operator jump): no handler will be called.
    void Cancel();

    TPersRect* continuePos() const { return continuePos_; }
    TPersRect* promptPos() const { return promptPos_; }
    TPersRect* repeatPos() const { return repeatPos_; }
    TQFlash* onTimeout() const { return onTimeout_; }
    void setOnTimeout(TQFlash* v) { onTimeout_ = v; }
    QString prompt1Text() const { return prompt1Text_; }
    void setPrompt1Text(const QString& v) { prompt1Text_ = v; }

private:
    enum class Choice { Timeout, Continue, Repeat };
    void chosen(Choice c);
    void showButtons(bool active);

    QStringList infoText_;
    QString continueCaption_ = QStringLiteral("CONTINUE");
    TPersRect* continuePos_;
    QPointer<TQFlash> onTimeout_;
    TPersRect* promptPos_;
    QString promptSoundFile_;
    QString prompt1Text_;
    QString prompt2Text_;
    QString repeatCaption_ = QStringLiteral("REPEAT");
    TPersRect* repeatPos_;
    int textBottom_ = 60;
    int timeout_ = 20000;

    QBase* host_ = nullptr;
    Handler onTimeoutHandler_, onContinue_, onRepeat_;
    StepTimer timer_;
};

// Demonstration, practice until passed (with the repeat-or-continue screen between tries),
// then the scored test; after too many failed practices the test is abandoned.
class TQFlowControl : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(TQFrameBase* Demo READ demo WRITE setDemo)
    Q_PROPERTY(int MaxFails MEMBER maxFails_)
    Q_PROPERTY(int MinPracticeScore MEMBER minPracticeScore_)
    Q_PROPERTY(int MinPracticeTrials MEMBER minPracticeTrials_)
    Q_PROPERTY(TQFrameBase* NextFrame READ nextFrame WRITE setNextFrame)
    Q_PROPERTY(TQFlash* OnFail READ onFail WRITE setOnFail)
    Q_PROPERTY(TQFlash* OnPass READ onPass WRITE setOnPass)
    Q_PROPERTY(TQFlash* OnTerminate READ onTerminate WRITE setOnTerminate)
    Q_PROPERTY(TQFrameBase* Practice READ practice WRITE setPractice)
    Q_PROPERTY(TQFrameBase* RealTest READ realTest WRITE setRealTest)
    Q_PROPERTY(TQWrittenInfo* WrittenInfo READ writtenInfo)
public:
    explicit TQFlowControl(QObject* owner = nullptr);

    void Run(QBase* host, bool skipIntro) override;
    void Stop() override;

    TQFrameBase* demo() const { return demo_; }
    void setDemo(TQFrameBase* v) { demo_ = v; }
    TQFrameBase* nextFrame() const { return next_; }
    void setNextFrame(TQFrameBase* v) { next_ = v; }
    TQFlash* onFail() const { return onFail_; }
    void setOnFail(TQFlash* v) { onFail_ = v; }
    TQFlash* onPass() const { return onPass_; }
    void setOnPass(TQFlash* v) { onPass_ = v; }
    TQFlash* onTerminate() const { return onTerminate_; }
    void setOnTerminate(TQFlash* v) { onTerminate_ = v; }
    TQFrameBase* practice() const { return practice_; }
    void setPractice(TQFrameBase* v) { practice_ = v; }
    TQFrameBase* realTest() const { return realTest_; }
    void setRealTest(TQFrameBase* v) { realTest_ = v; }
    TQWrittenInfo* writtenInfo() const { return writtenInfo_; }

private:
    void AfterDemo();
    void StartPractice(bool skip);
    void Judge();
    void RepeatDemo();
    void OfferRepeat();
    void RunTest();

    QPointer<TQFrameBase> demo_;
    int maxFails_ = 2;
    int minPracticeScore_ = 1;
    int minPracticeTrials_ = 0;
    QPointer<TQFrameBase> next_;
    QPointer<TQFlash> onFail_, onPass_, onTerminate_;
    QPointer<TQFrameBase> practice_, realTest_;
    TQWrittenInfo* writtenInfo_;

    QBase* host_ = nullptr;
    int failCount_ = 0;
};

// Demonstration, then the repeat-or-continue screen after every showing, then the test; no
// practice and no judging.
class TQRepeatFlowControl : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(TQFrameBase* Demo READ demo WRITE setDemo)
    Q_PROPERTY(TQFrameBase* RealTest READ realTest WRITE setRealTest)
    Q_PROPERTY(TQFrameBase* NextFrame READ nextFrame WRITE setNextFrame)
    Q_PROPERTY(TQWrittenInfo* WrittenInfo READ writtenInfo)
public:
    explicit TQRepeatFlowControl(QObject* owner = nullptr);

    void Run(QBase* host, bool skipIntro) override;
    void Stop() override;

    TQFrameBase* demo() const { return demo_; }
    void setDemo(TQFrameBase* v) { demo_ = v; }
    TQFrameBase* realTest() const { return realTest_; }
    void setRealTest(TQFrameBase* v) { realTest_ = v; }
    TQFrameBase* nextFrame() const { return next_; }
    void setNextFrame(TQFrameBase* v) { next_ = v; }
    TQWrittenInfo* writtenInfo() const { return writtenInfo_; }

private:
    void RunDemo();
    void OfferRepeat();
    void RunTest(bool skip);

    QPointer<TQFrameBase> demo_, realTest_, next_;
    TQWrittenInfo* writtenInfo_;
    QBase* host_ = nullptr;
};

// Three parts of the malingering check; the third runs only when one of the first two had a
// wrong answer.
class TQMalFlowControl : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(TQFrameBase* Part1 READ part1 WRITE setPart1)
    Q_PROPERTY(TQFrameBase* Part2 READ part2 WRITE setPart2)
    Q_PROPERTY(TQFrameBase* Part3 READ part3 WRITE setPart3)
    Q_PROPERTY(TQFrameBase* NextFrame READ nextFrame WRITE setNextFrame)
public:
    explicit TQMalFlowControl(QObject* owner = nullptr) : TQFrameBase(owner) {}

    void Run(QBase* host, bool skipIntro) override;
    void Stop() override {}

    TQFrameBase* part1() const { return part1_; }
    void setPart1(TQFrameBase* v) { part1_ = v; }
    TQFrameBase* part2() const { return part2_; }
    void setPart2(TQFrameBase* v) { part2_ = v; }
    TQFrameBase* part3() const { return part3_; }
    void setPart3(TQFrameBase* v) { part3_ = v; }
    TQFrameBase* nextFrame() const { return next_; }
    void setNextFrame(TQFrameBase* v) { next_ = v; }

private:
    void AfterPart1();
    void AfterPart2();
    void AfterParts();

    QPointer<TQFrameBase> part1_, part2_, part3_, next_;
    QBase* host_ = nullptr;
    bool part1AllCorrect_ = false;
    bool part2AllCorrect_ = false;
};

// A diagnostic run: opens a session, runs its subject chain and shows how many trials were
// reported and how many were correct. It does not go on; the operator menu is the way out.
class TQDBFlowControl : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(TQFrameBase* Subject READ subject WRITE setSubject)
public:
    explicit TQDBFlowControl(QObject* owner = nullptr) : TQFrameBase(owner) {}

    void Run(QBase* host, bool skipIntro) override;
    void Stop() override {}

    TQFrameBase* subject() const { return subject_; }
    void setSubject(TQFrameBase* v) { subject_ = v; }

private:
    void Report();

    QPointer<TQFrameBase> subject_;
    QBase* host_ = nullptr;
};

// The older sequencer: instructions, demonstration, practice judged by score alone, then
// the test; a failed practice may replay the instructions.
class TQTestFlowControl : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(TQFrameBase* Info READ info WRITE setInfo)
    Q_PROPERTY(TQFrameBase* Demo READ demo WRITE setDemo)
    Q_PROPERTY(TQFrameBase* Practice READ practice WRITE setPractice)
    Q_PROPERTY(TQFrameBase* RealTest READ realTest WRITE setRealTest)
    Q_PROPERTY(TQFlash* DoneWell READ doneWell WRITE setDoneWell)
    Q_PROPERTY(TQFlash* Terminate READ terminate WRITE setTerminate)
    Q_PROPERTY(TQFlash* Failed READ failed WRITE setFailed)
    Q_PROPERTY(bool DemoAfterInfo MEMBER demoAfterInfo_)
    Q_PROPERTY(bool InfoAfterFail MEMBER infoAfterFail_)
    Q_PROPERTY(bool SkipNextIntro MEMBER skipNextIntro_)
    Q_PROPERTY(TQFrameBase* NextFrame READ nextFrame WRITE setNextFrame)
    Q_PROPERTY(int MaxAllowedFails MEMBER maxAllowedFails_)
    Q_PROPERTY(int MinimalPracticeScore MEMBER minimalPracticeScore_)
public:
    explicit TQTestFlowControl(QObject* owner = nullptr) : TQFrameBase(owner) {}

    void Run(QBase* host, bool skipIntro) override;
    void Stop() override {}

    TQFrameBase* info() const { return info_; }
    void setInfo(TQFrameBase* v) { info_ = v; }
    TQFrameBase* demo() const { return demo_; }
    void setDemo(TQFrameBase* v) { demo_ = v; }
    TQFrameBase* practice() const { return practice_; }
    void setPractice(TQFrameBase* v) { practice_ = v; }
    TQFrameBase* realTest() const { return realTest_; }
    void setRealTest(TQFrameBase* v) { realTest_ = v; }
    TQFlash* doneWell() const { return doneWell_; }
    void setDoneWell(TQFlash* v) { doneWell_ = v; }
    TQFlash* terminate() const { return terminate_; }
    void setTerminate(TQFlash* v) { terminate_ = v; }
    TQFlash* failed() const { return failed_; }
    void setFailed(TQFlash* v) { failed_ = v; }
    TQFrameBase* nextFrame() const { return next_; }
    void setNextFrame(TQFrameBase* v) { next_ = v; }

private:
    void AfterInfo();
    void RunPractice();
    void Judge();
    void AfterFail();
    void RunDemo();
    void RunTest();
    void GoOn();

    QPointer<TQFrameBase> info_, demo_, practice_, realTest_, next_;
    QPointer<TQFlash> doneWell_, terminate_, failed_;
    bool demoAfterInfo_ = true;
    bool infoAfterFail_ = true;
    bool skipNextIntro_ = false;
    int maxAllowedFails_ = 0;
    int minimalPracticeScore_ = 1;

    QBase* host_ = nullptr;
    int failCount_ = 0;
};
