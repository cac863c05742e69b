#pragma once
// The step model: every battery step is a component entered with Run(host, skipIntro). A
// visible step (TQFrame) sets up the window, returns to the event loop and, when done, hands
// over to its transit, which shows the farewell message and enters the next step.

#include "font.h"
#include "handler.h"
#include "qbase.h"
#include "steptimer.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TQFlash;
class TQTransit;

class TQFrameBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit TQFrameBase(QObject* owner = nullptr) : QObject(owner) {}

    QString Name() const { return objectName(); }
    int tag() const { return tag_; }
    void setTag(int v) { tag_ = v; }

    virtual void Run(QBase* host, bool skipIntro) = 0;
    // Abort from outside (operator jump): the step clears the window and kills its waits.
    virtual void Stop() = 0;

private:
    int tag_ = 0;
};

// Makes `step` current (with `onReturn` pushed when it is a handler) and runs it: the one
// way a step hands over to another. Steps that finish at once enter the next one from
// inside their own Run; a chain of them deeper than MaxNestedSteps (a battery whose steps
// lead back to themselves) goes on through the event loop instead of growing the stack.
void EnterStep(QBase* host, TQFrameBase* step, Handler onReturn, bool skipIntro);
inline constexpr int MaxNestedSteps = 32;

// A short centred message that lasts Timeout ms, or as long as its sound when Timeout <= 0.
class TQFlash : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption_)
    Q_PROPERTY(QString SoundFile MEMBER soundFile_)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(Font Font MEMBER font_)
    Q_PROPERTY(int Tag MEMBER tag_)
public:
    explicit TQFlash(QObject* owner = nullptr);

    virtual void Show(QBase* host, Handler onDone);
    void Done(QObject* sender = nullptr);
    // Takes the message off `host`'s screen, if it shows there, without carrying on: the run
    // waiting for it has been stopped.
    void Cancel(QBase* host);

    QString caption() const { return caption_; }
    int timeout() const { return timeout_; }

private:
    QString caption_;
    QString soundFile_;
    int timeout_ = 1000;
    Font font_;
    int tag_ = 0;
    QBase* host_ = nullptr;
    StepTimer timer_;
    Handler onDone_;
};

// The hand-over to the following step: optional message, then the next step or, without
// one, the end of the running sub-sequence.
class TQTransit : public QObject {
    Q_OBJECT
    Q_PROPERTY(TQFlash* Info READ info WRITE setInfo)
    Q_PROPERTY(bool SkipIntro MEMBER skipIntro_)
    Q_PROPERTY(TQFrameBase* NextFrame READ nextFrame WRITE setNextFrame)
    Q_PROPERTY(int Tag MEMBER tag_)
public:
    explicit TQTransit(QObject* owner = nullptr) : QObject(owner) {}

    void Go(QBase* host);
    virtual void Proceed();

    TQFlash* info() const { return info_; }
    void setInfo(TQFlash* v) { info_ = v; }
    bool skipIntro() const { return skipIntro_; }
    void setSkipIntro(bool v) { skipIntro_ = v; }
    TQFrameBase* nextFrame() const { return next_; }
    void setNextFrame(TQFrameBase* v) { next_ = v; }

private:
    QPointer<TQFlash> info_;
    bool skipIntro_ = false;
    QPointer<TQFrameBase> next_;
    int tag_ = 0;
    QBase* host_ = nullptr;
};

// Shows `flash` and calls `then` when it is over; without a message, `then` at once.
void FlashThen(QBase* host, TQFlash* flash, Handler then);

// The base of every visible step.
class TQFrame : public TQFrameBase {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption_)
    Q_PROPERTY(QString SoundFile MEMBER soundFile_)
    Q_PROPERTY(TQFlash* Intro READ intro WRITE setIntro)
    Q_PROPERTY(TQFrame* ResetOnEntry READ resetOnEntry WRITE setResetOnEntry)
    Q_PROPERTY(TQFrameBase* NextFrame READ nextFrame WRITE setNextFrame)
    Q_PROPERTY(bool SkipNextIntro READ skipNextIntro WRITE setSkipNextIntro)
    Q_PROPERTY(TQFlash* Farewell READ farewell WRITE setFarewell)
    Q_PROPERTY(TQFlash* Farewel READ farewell WRITE setFarewell)
    Q_PROPERTY(bool SkipThis MEMBER skipThis_)
public:
    explicit TQFrame(QObject* owner = nullptr);

    void Run(QBase* host, bool skipIntro) override;
    void Stop() override;
    virtual void Reset() {}
    // Reset on behalf of another step or the session's start: a step that has not run yet
    // learns the window it will run on first, since resetting may mean rewriting its files.
    void ResetFor(QBase* host) {
        if (!host_) host_ = host;
        Reset();
    }
    virtual void DoRun();
    virtual void SoundDone() {}
    // Hands over to the next step. A step finishes once per Run: a second call (a late tap,
    // a stray timer) and a call after Stop do nothing.
    void Finish();
    // Hands over through `transit` instead of the step's own (a time-out's or an abort's
    // way out), once per Run as Finish does; without a transit it is Finish.
    void FinishThrough(TQTransit* transit);
    // Between Run and Finish (or Stop).
    bool isRunning() const { return running_; }

    TQFlash* intro() const { return intro_; }
    void setIntro(TQFlash* v) { intro_ = v; }
    TQFrame* resetOnEntry() const { return resetOnEntry_; }
    void setResetOnEntry(TQFrame* v) { resetOnEntry_ = v; }
    TQFrameBase* nextFrame() const { return transit_->nextFrame(); }
    void setNextFrame(TQFrameBase* v) { transit_->setNextFrame(v); }
    bool skipNextIntro() const { return transit_->skipIntro(); }
    void setSkipNextIntro(bool v) { transit_->setSkipIntro(v); }
    TQFlash* farewell() const { return transit_->info(); }
    void setFarewell(TQFlash* v) { transit_->setInfo(v); }
    QString caption() const { return caption_; }
    QString soundFile() const { return soundFile_; }
    bool skipThis() const { return skipThis_; }

protected:
    QBase* host() const { return host_; }
    // A continuation for something this run started (a message, a sound, a pause): it is
    // dropped when the run has ended by Finish or Stop, or a new run has begun, before it
    // comes due, so a late message's end never acts on a step that has moved on.
    Handler ThisRun(std::function<void()> then);

    QString caption_;
    QString soundFile_;
    bool skipThis_ = false;

private:
    QBase* host_ = nullptr;
    bool running_ = false;
    quint64 runSerial_ = 0;  // changes at every Run, Finish and Stop
    QPointer<TQFlash> intro_;
    QPointer<TQFrame> resetOnEntry_;
    TQTransit* transit_;  // the step's own hand-over; not a component of the battery
};
