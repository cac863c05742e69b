#pragma once
// The start-up navigation step: asks the welcome, demonstration-chooser and
// cognitive-tests-only dialogs which chain to play next, and ends the program on exit.

#include "frame.h"

class TQWinControl : public TQFrame {
    Q_OBJECT
public:
    enum INWinType { inStart, inDemo, inExit, inNextFrame, inWeb, inTest, inPsychOnly, inPsychEnd };
    Q_ENUM(INWinType)
private:
    Q_PROPERTY(INWinType NextWindow MEMBER nextWindow_)
    Q_PROPERTY(Color Background MEMBER background_)
    Q_PROPERTY(TQFrame* StartVideo READ startVideo WRITE setStartVideo)
    Q_PROPERTY(TQFrame* WebVideo READ webVideo WRITE setWebVideo)
    Q_PROPERTY(TQFrame* TestVideo READ testVideo WRITE setTestVideo)
    Q_PROPERTY(TQFrame* PsychOnlyVideo READ psychOnlyVideo WRITE setPsychOnlyVideo)
    Q_PROPERTY(TQFrame* PsychEnd READ psychEnd WRITE setPsychEnd)
    Q_PROPERTY(bool ShowExitPage MEMBER showExitPage_)
public:
    explicit TQWinControl(QObject* owner = nullptr) : TQFrame(owner) {}

    void DoRun() override;
    void Stop() override;

    // The dialogs this step asks, by dialog class; none until the control form sets them.
    QString Start, Exit, Demo, Korvandi;

    INWinType nextWindow() const { return nextWindow_; }
    TQFrame* startVideo() const { return startVideo_; }
    void setStartVideo(TQFrame* v) { startVideo_ = v; }
    TQFrame* webVideo() const { return webVideo_; }
    void setWebVideo(TQFrame* v) { webVideo_ = v; }
    TQFrame* testVideo() const { return testVideo_; }
    void setTestVideo(TQFrame* v) { testVideo_ = v; }
    TQFrame* psychOnlyVideo() const { return psychOnlyVideo_; }
    void setPsychOnlyVideo(TQFrame* v) { psychOnlyVideo_ = v; }
    TQFrame* psychEnd() const { return psychEnd_; }
    void setPsychEnd(TQFrame* v) { psychEnd_ = v; }

private:
    // Show a dialog modally; a dialog that was never set counts as cancelled.
    int ask(const QString& form);
    void finishWith(TQFrame* next);

    INWinType nextWindow_ = inStart;
    Color background_ = colors::Black;
    QPointer<TQFrame> startVideo_, webVideo_, testVideo_, psychOnlyVideo_, psychEnd_;
    bool showExitPage_ = false;
    Color saved_;
};
