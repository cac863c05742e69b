/*
 * Sequencers that chain a test's parts, such as information, demonstration, practice and the real
 * test. Each part is entered as a sub-sequence whose completion handler is the sequencer's next
 * method, so control passes from method to method through callbacks. Practice outcomes are judged
 * from the tally on the host, which is reset before a scored part and read after it. TQWrittenInfo
 * is the repeat-or-continue screen shown between a demonstration and what follows; it holds its
 * three handlers until one choice fires or Cancel drops them. A sequence ends by entering next_
 * or, without one, by telling the host its frame finished.
 */
#include "flowcontrol.h"

#include "dialogs.h"
#include "memotext.h"
#include "results.h"
#include "scheduler.h"

namespace {

// Starts `part` as a sub-sequence that returns to `then`; without a part, `then` at once.
void startPart(QBase* host, TQFrameBase* part, bool skipIntro, Handler then) {
    // A missing part is skipped by calling the continuation at once, so any part of a sequencer
    // may be left unset.
    if (part) {
        EnterStep(host, part, std::move(then), skipIntro);
    } else {
        then(nullptr);
    }
}

// The sequence is over: enter the step after it, or return to whoever launched it.
void goOn(QBase* host, TQFrameBase* next, bool skipIntro = false) {
    if (next) {
        EnterStep(host, next, Handler(), skipIntro);
    } else {
        host->FrameFinished();
    }
}

}  // namespace

// ---- TQWrittenInfo -------------------------------------------------------------------------

TQWrittenInfo::TQWrittenInfo(QObject* owner)
    : QObject(owner),
      continuePos_(new TPersRect(60, 70, 90, 80, this)),
      promptPos_(new TPersRect(5, 85, 95, 95, this)),
      repeatPos_(new TPersRect(10, 70, 40, 80, this)) {}

void TQWrittenInfo::Present(QBase* host, Handler onTimeout, Handler onContinue, Handler onRepeat) {
    // Killing the timer first keeps a timeout from an earlier presentation from firing into this
    // one.
    timer_.kill();
    host_ = host;
    onTimeoutHandler_ = std::move(onTimeout);
    onContinue_ = std::move(onContinue);
    onRepeat_ = std::move(onRepeat);

    host->ClearScreen();
    host->SetInstruction(QString());
    host->SetMemo(memoLines(infoText_), textBottom_);
    showButtons(true);

    const PercentRect strip = promptPos_->rect();
    host->SetWhiteCard(strip, colors::White);
    // The prompt strip is split at its midpoint for the two prompt texts; a strip from 5 to 95
    // splits at 50.
    const int middle = (strip.Left + strip.Right) / 2;
    host->ShowDigit(0, prompt1Text_, {strip.Left, strip.Top, middle, strip.Bottom}, Handler(), colors::Black);
    host->ShowDigit(1, prompt2Text_, {middle, strip.Top, strip.Right, strip.Bottom}, Handler(), colors::Black);

    if (!promptSoundFile_.isEmpty()) host->PlayFile(promptSoundFile_, std::nullopt, Handler());
    // A timeout of zero or less waits for a button with no time limit.
    if (timeout_ > 0) timer_.start(host->scheduler(), timeout_, [this] { chosen(Choice::Timeout); });
}

void TQWrittenInfo::showButtons(bool active) {
    // Once a choice is made both buttons stay on screen but no longer answer.
    const Handler repeat = active ? Handler(this, [this](QObject*) { chosen(Choice::Repeat); }) : Handler();
    const Handler cont = active ? Handler(this, [this](QObject*) { chosen(Choice::Continue); }) : Handler();
    host_->SetButton(0, repeatCaption_, repeatPos_->rect(), repeat, -1, colors::Black);
    host_->SetButton(1, continueCaption_, continuePos_->rect(), cont, -1, colors::Black);
}

void TQWrittenInfo::chosen(Choice c) {
    QBase* host = host_;
    // host_ also marks that a choice is awaited. Both chosen and Cancel clear it, so a late timer
    // tick or a second tap stops here.
    if (!host) return;  // cancelled, or a choice was already made
    timer_.kill();
    host->StopPlay();
    showButtons(false);
    host_ = nullptr;
    // The handlers move to locals and the members are cleared before any handler runs. A handler
    // that calls Present again therefore fills fresh members that this call cannot wipe.
    Handler onTimeout = std::move(onTimeoutHandler_), onContinue = std::move(onContinue_),
            onRepeat = std::move(onRepeat_);
    onTimeoutHandler_.clear();
    onContinue_.clear();
    onRepeat_.clear();
    switch (c) {
    case Choice::Repeat: onRepeat(this); break;
    case Choice::Continue: onContinue(this); break;
    // Only a timeout shows the onTimeout_ flash before going on; the buttons go on at once.
    case Choice::Timeout: FlashThen(host, onTimeout_, std::move(onTimeout)); break;
    }
}

void TQWrittenInfo::Cancel() {
    timer_.kill();
    if (QBase* host = host_) host->StopPlay();
    host_ = nullptr;
    // The pending handlers are dropped without being called, so a stopped sequencer never resumes
    // from this screen.
    onTimeoutHandler_.clear();
    onContinue_.clear();
    onRepeat_.clear();
}

// ---- TQFlowControl -------------------------------------------------------------------------

TQFlowControl::TQFlowControl(QObject* owner) : TQFrameBase(owner), writtenInfo_(new TQWrittenInfo(this)) {}

void TQFlowControl::Run(QBase* host, bool) {
    host_ = host;
    // The fail count restarts on every Run, so maxFails_ limits failures within one pass through
    // the sequence.
    failCount_ = 0;
    startPart(host_, demo_, false, Handler(this, &TQFlowControl::AfterDemo));
}

void TQFlowControl::Stop() { writtenInfo_->Cancel(); }

void TQFlowControl::AfterDemo() { StartPractice(false); }

void TQFlowControl::StartPractice(bool skip) {
    // Resetting the tally just before practice makes Judge read only this practice round.
    ResetTally(host_);
    startPart(host_, practice_, skip, Handler(this, &TQFlowControl::Judge));
}

void TQFlowControl::Judge() {
    int trials = 0;
    const int correct = ReadTally(host_, trials);
    // Passing needs both enough correct answers and enough trials. With minimums of 4 and 6, five
    // correct out of five trials still fails.
    if (correct >= minPracticeScore_ && trials >= minPracticeTrials_) {
        FlashThen(host_, onPass_, Handler(this, &TQFlowControl::RunTest));
        return;
    }
    ++failCount_;
    // With maxFails_ at 2, the third failed practice ends the sequence without the real test.
    if (failCount_ > maxFails_)
        FlashThen(host_, onTerminate_, Handler(this, [this](QObject*) { goOn(host_, next_); }));
    else
        FlashThen(host_, onFail_, Handler(this, &TQFlowControl::RepeatDemo));
}

// After a failure the demo repeats and the repeat-or-continue screen decides what follows; the
// first pass instead goes straight to practice.
void TQFlowControl::RepeatDemo() { startPart(host_, demo_, false, Handler(this, &TQFlowControl::OfferRepeat)); }

void TQFlowControl::OfferRepeat() {
    // The sequencer becomes the current step, so an operator jump reaches its Stop.
    host_->GoToFrame(this, Handler());
    // A timeout starts practice with its intro skipped, Continue starts it with the intro through
    // AfterDemo, and Repeat shows the demo again.
    writtenInfo_->Present(host_, Handler(this, [this](QObject*) { StartPractice(true); }),
                          Handler(this, &TQFlowControl::AfterDemo), Handler(this, &TQFlowControl::RepeatDemo));
}

void TQFlowControl::RunTest() {
    startPart(host_, realTest_, false, Handler(this, [this](QObject*) { goOn(host_, next_); }));
}

// ---- TQRepeatFlowControl -------------------------------------------------------------------

TQRepeatFlowControl::TQRepeatFlowControl(QObject* owner)
    : TQFrameBase(owner), writtenInfo_(new TQWrittenInfo(this)) {}

void TQRepeatFlowControl::Run(QBase* host, bool) {
    host_ = host;
    RunDemo();
}

void TQRepeatFlowControl::Stop() { writtenInfo_->Cancel(); }

void TQRepeatFlowControl::RunDemo() {
    startPart(host_, demo_, false, Handler(this, &TQRepeatFlowControl::OfferRepeat));
}

void TQRepeatFlowControl::OfferRepeat() {
    // Made current like TQFlowControl does, so that an operator jump cancels the screen's
    // wait instead of letting it start the test in the middle of whatever runs next.
    host_->GoToFrame(this, Handler());
    // A timeout starts the test without its intro, Continue starts it with the intro, and Repeat
    // replays the demo.
    writtenInfo_->Present(host_, Handler(this, [this](QObject*) { RunTest(true); }),
                          Handler(this, [this](QObject*) { RunTest(false); }),
                          Handler(this, &TQRepeatFlowControl::RunDemo));
}

void TQRepeatFlowControl::RunTest(bool skip) {
    startPart(host_, realTest_, skip, Handler(this, [this](QObject*) { goOn(host_, next_); }));
}

// ---- TQMalFlowControl ----------------------------------------------------------------------

namespace {
// Every scored trial since the tally was reset was correct (none at all counts as all).
bool allCorrect(QBase* host) {
    int trials = 0;
    // All are correct when the correct count equals the trial count; with no trials both are 0.
    return ReadTally(host, trials) == trials;
}
}  // namespace

void TQMalFlowControl::Run(QBase* host, bool) {
    host_ = host;
    ResetTally(host_);
    startPart(host_, part1_, false, Handler(this, &TQMalFlowControl::AfterPart1));
}

void TQMalFlowControl::AfterPart1() {
    // Each part's result is read before the tally is reset for the next part.
    part1AllCorrect_ = allCorrect(host_);
    ResetTally(host_);
    startPart(host_, part2_, false, Handler(this, &TQMalFlowControl::AfterPart2));
}

void TQMalFlowControl::AfterPart2() {
    part2AllCorrect_ = allCorrect(host_);
    // Part 3 runs only when part 1 or part 2 had a wrong answer.
    if (part1AllCorrect_ && part2AllCorrect_) {
        AfterParts();
        return;
    }
    ResetTally(host_);
    startPart(host_, part3_, false, Handler(this, &TQMalFlowControl::AfterParts));
}

void TQMalFlowControl::AfterParts() { goOn(host_, next_); }

// ---- TQDBFlowControl -----------------------------------------------------------------------

void TQDBFlowControl::Run(QBase* host, bool) {
    host_ = host;
    // The run goes on without a session when the operator cancels the session dialog; what
    // it counts is then kept nowhere, and the operator is told so.
    if (!host_->StartSession()) {
        const QString notKept = QStringLiteral("No session is open: the results of this run are not kept.");
        host_->Log(notKept);
        host_->dialogs().notice(notKept, QStringLiteral("Test Administration"));
    }
    ResetTally(host_);
    startPart(host_, subject_, false, Handler(this, &TQDBFlowControl::Report));
}

void TQDBFlowControl::Report() {
    int trials = 0;
    const int correct = ReadTally(host_, trials);
    host_->ClearScreen();
    // The counts stay on screen and the session is closed. This sequencer enters no next step and
    // does not call FrameFinished.
    host_->SetMemo(QStringLiteral("Number of reported results: %1\nNumber of correct responses:%2").arg(trials).arg(correct),
                   60);
    host_->EndSession();
}

// ---- TQTestFlowControl ---------------------------------------------------------------------

void TQTestFlowControl::Run(QBase* host, bool) {
    host_ = host;
    failCount_ = 0;
    startPart(host_, info_, false, Handler(this, &TQTestFlowControl::AfterInfo));
}

void TQTestFlowControl::AfterInfo() {
    // demoAfterInfo_ chooses whether the first practice follows a demo or comes straight after the
    // information.
    if (demoAfterInfo_)
        RunDemo();
    else
        RunPractice();
}

void TQTestFlowControl::RunPractice() {
    ResetTally(host_);
    startPart(host_, practice_, false, Handler(this, &TQTestFlowControl::Judge));
}

void TQTestFlowControl::Judge() {
    int trials = 0;
    const int correct = ReadTally(host_, trials);
    // Only the correct count is compared; unlike TQFlowControl, the number of trials plays no
    // part.
    if (correct >= minimalPracticeScore_) {
        FlashThen(host_, doneWell_, Handler(this, &TQTestFlowControl::RunTest));
        return;
    }
    ++failCount_;
    if (failCount_ > maxAllowedFails_)
        FlashThen(host_, terminate_, Handler(this, &TQTestFlowControl::GoOn));
    else
        FlashThen(host_, failed_, Handler(this, &TQTestFlowControl::AfterFail));
}

void TQTestFlowControl::AfterFail() {
    // The information is repeated only when that is requested and an info part exists; either way
    // a demo comes before the next practice.
    if (infoAfterFail_ && info_)
        startPart(host_, info_, false, Handler(this, &TQTestFlowControl::RunDemo));
    else
        RunDemo();
}

void TQTestFlowControl::RunDemo() {
    startPart(host_, demo_, false, Handler(this, &TQTestFlowControl::RunPractice));
}

void TQTestFlowControl::RunTest() {
    startPart(host_, realTest_, false, Handler(this, &TQTestFlowControl::GoOn));
}

// skipNextIntro_ reaches the next step only when one is set; with no next step the host is told
// the frame finished and the flag is unused.
void TQTestFlowControl::GoOn() { goOn(host_, next_, skipNextIntro_); }
