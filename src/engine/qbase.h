#pragma once
// QBase is everything a battery step may ask of the test window. Steps never see a widget:
// they call these operations, in this fixed order, on the host they were entered with.
// Rectangles are in percent of the window unless said otherwise; a Handler may be none.

#include "color.h"
#include "font.h"
#include "handler.h"
#include "percentrect.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TQFrameBase;
class Scheduler;
class Dialogs;
class Platform;

// A stimulus a step has shown, on the scheduler's clock (µs): the moment the step showed it,
// and, once the window knows, the moment the frame that shows it reached the screen.
struct StimulusOnset {
    qint64 shownUs = 0;
    std::optional<qint64> onScreenUs;
};

// Practice performance of the running sub-sequence, kept by the host (see results.h).
struct AnswerTally {
    int TallyTrials = 0;
    int TallyCorrect = 0;
};

class QBase {
public:
    virtual ~QBase() = default;

    virtual void ClearScreen() = 0;
    virtual void HideButtons() = 0;
    virtual void SetButton(int index, const QString& caption, const PercentRect& rect, Handler onClick,
                           int fontSize, Color fontColor) = 0;
    virtual void SetButtonGlyph(int index, const QImage& bitmap) = 0;
    virtual void HideFields() = 0;
    virtual void SetField(int index, const PercentRect& labelRect, const QString& labelCaption,
                          const PercentRect& editRect, const QString& editText) = 0;
    virtual QString GetFieldText(int index) = 0;
    virtual void StopSpotSequence() = 0;
    virtual void SetInstruction(const QString& text) = 0;
    virtual void SetMemo(const QString& text, int bottomPercent) = 0;
    virtual void ShowPicture(const QImage* picture, const PercentRect& rect) = 0;
    virtual void ShowFlash(const QString& text, const Font* font) = 0;
    virtual void HideFlash() = 0;
    virtual void GoToFrame(TQFrameBase* frame, Handler onReturn) = 0;
    virtual void FrameFinished() = 0;
    virtual void PlayFile(const QString& fileName, std::optional<PixelRect> videoRect, Handler onDone) = 0;
    virtual void StopPlay() = 0;
    virtual void RecordSound(const QString& fileName) = 0;
    virtual void StopRecording() = 0;
    virtual bool StartSession() = 0;
    virtual void SetResultSection(const QString& name) = 0;
    virtual void WriteResult(const QString& key, const QString& value) = 0;
    virtual void EndSession() = 0;
    virtual void StartSpotSequence(const QString& letters, int initialDelay, int onDuration, int gap,
                                   int afterDelay, int responseTimeout, Handler onShown,
                                   Handler onInterrupted, Handler onResponseDone, bool ignoreTouches) = 0;
    virtual QString GetSpotResponse() = 0;
    virtual void ShowDigit(int index, const QString& text, const PercentRect& rect, Handler onClick,
                           Color color) = 0;
    virtual void SetProgress(int position, int max, const PercentRect& rect) = 0;
    virtual void SetTrafficLight(int light, const PercentRect& rect) = 0;
    virtual void SetTappingSpot(const PercentRect& rect, Handler onClick, Color color) = 0;
    virtual void AddTrailCircle(const QString& caption, int xPercent, int yPercent) = 0;
    virtual void ShowTrail(Handler onCompleted, Handler onLink, Handler onError) = 0;
    virtual void LinkNextCircle() = 0;
    virtual void ClearTrailHandlers() = 0;
    virtual void SetWhiteCard(const PercentRect& rect, Color color) = 0;
    virtual void SetMatrix(const QStringList& setup, const PercentRect& rect) = 0;
    virtual QStringList GetMatrix() = 0;
    // Takes the symbol board off the window (clearing the screen leaves it up), so it does
    // not stay over, or take the touches of, the steps after the one that showed it.
    virtual void HideMatrix() = 0;
    virtual void SetColorSpots(const PercentRect& red, const PercentRect& green, const PercentRect& yellow,
                               const PercentRect& blue, Color color) = 0;
    virtual void ActivateColorSpot(int which, Color offColor, Handler onPress, Color onColor) = 0;
    virtual void SetPurpleSpot(const PercentRect& rect, Color color, Handler onPress, Handler onRelease) = 0;
    virtual void SetSpotBorder(int which, bool border) = 0;
    virtual void ShowHand(int xPercent, int yPercent) = 0;
    virtual void HideHand() = 0;
    virtual void ClickHand(int durationMs, Handler onDone) = 0;
    virtual void MoveHand(int xPercent, int yPercent, Handler onDone) = 0;
    virtual void MoveHandToSpot(char letter, Handler onDone) = 0;
    virtual void MoveHandToCircle(int index, Handler onDone) = 0;
    virtual void Log(const QString& text) = 0;
    virtual int GetControlMode() = 0;
    virtual bool IsSessionOpen() = 0;
    virtual void SetClock(const QString& caption, const PercentRect& rect, int position, int max) = 0;
    virtual void StartClock(Handler onFull) = 0;
    virtual void StopClock() = 0;
    virtual void SetMaze(int rows, const PercentRect& rect, Color circleFill, Color background) = 0;
    virtual void SetMazeCell(int col, int row, int value) = 0;
    virtual bool GetLastTouch(int& xPercent, int& yPercent, bool& down) = 0;
    virtual void SetBackground(Color color) = 0;
    virtual Color GetBackground() = 0;
    virtual void RestartBattery() = 0;

    // Not window operations: the services a step needs besides the window. Steps take all
    // time from the scheduler, ask modal questions through the dialogs, reach the operating
    // system (browser, exit) through the platform and report practice trials to the tally.
    virtual Scheduler& scheduler() = 0;
    virtual Dialogs& dialogs() = 0;
    virtual Platform& platform() = 0;
    virtual AnswerTally& tally() = 0;
    // When the input event being handled now happened, on the scheduler's clock (µs): a
    // response is timed from the touch itself, not from when its handler got to run.
    // Outside input handling it is the scheduler's now().
    virtual qint64 inputTime() = 0;
    // A step calls stimulusShown() as it shows what is to be answered (before or after the
    // window operations that show it, in the same handler) and later asks onsetOf() when that
    // reached the screen: the moment the window's next frame was taken by the display. Until
    // the window knows, and where no window reports its frames (headless), it is the moment
    // the step showed it.
    virtual std::shared_ptr<const StimulusOnset> stimulusShown() = 0;
    virtual qint64 onsetOf(const StimulusOnset& stimulus) = 0;
    // Files a step reads or writes itself (the silent template a recording is reset to, the
    // recording it replaces): where an existing file of a battery name is, or none; and
    // where a new file of that name is written, always inside the data folder.
    virtual std::optional<QString> existingFile(const QString& name) = 0;
    virtual QString newFilePath(const QString& name) = 0;
};
