#pragma once
// MulBase is the test window's host: it carries out every QBase operation on the screen
// model, keeps the return stack, the answer tally, the results list and the session log,
// runs the spot-sequence task and the clock, and drives sound through the Media seam. The
// same host serves the real window and headless runs; only the seams differ.

#include "engine/controlform.h"
#include "engine/frame.h"
#include "engine/qbase.h"
#include "engine/scheduler.h"
#include "engine/sender.h"
#include "media.h"
#include "results/keypool.h"
#include "results/sessionfiles.h"
#include "results/sessionjournal.h"
#include "screenmodel.h"
#include "sessionfolder.h"
#include "sessionlog.h"
#include "stimulusonsets.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class MulBase : public QObject, public QBase {
    Q_OBJECT
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        Media* media = nullptr;
        Dialogs* dialogs = nullptr;
        Platform* platform = nullptr;
        // Where a name the battery gives is read from (data folder, then battery folder).
        std::function<QString(const QString&)> resolveFile;
        // Where a new file of a given name (a recording) is written.
        std::function<QString(const QString&)> newFilePath;
        // The data folder: "hot.txt", recordings and results files live here.
        QString dataDir;
        // The public key the results files and session journals are encoded for (the
        // station's results/public_key). Empty: the station has none, and no supervised
        // session opens.
        QByteArray resultsPublicKey;
        // The pool the results files take their key and IV from; null: the host keeps its own.
        KeyPool* keyPool = nullptr;
        // Where a session's encoded files go when the data folder cannot take them; empty:
        // SessionFiles::defaultFallbackFolders().
        QStringList fallbackFolders;
        // Takes the encoded files of every supervised session as it ends, to send them on.
        // Null while the station has no upload.
        std::function<void(const SessionFiles&)> transmit;
        // Where session packages go unless the operator names another place; empty: the
        // "packages" folder in the data folder.
        QString packageFolder;
        // Writes the package of the session files given to the path given: the real
        // window does it on a worker thread behind the wait window; null: right here.
        std::function<ErrorOr<void>(const package::Sources& sources, const QString& packagePath)> pack;
        // Told of each package the debriefing wrote, with the marker of its session.
        std::function<void(const QString& packagePath, const QString& marker)> packaged;
        // Called as each step is entered: the moment between steps, when background work
        // (a queued upload) may start.
        std::function<void()> betweenSteps;
    };

    explicit MulBase(Services services, QObject* parent = nullptr);
    ~MulBase() override;

    // ---- QBase ------------------------------------------------------------------------------
    void ClearScreen() override;
    void HideButtons() override;
    void SetButton(int index, const QString& caption, const PercentRect& rect, Handler onClick, int fontSize,
                   Color fontColor) override;
    void SetButtonGlyph(int index, const QImage& bitmap) override;
    void HideFields() override;
    void SetField(int index, const PercentRect& labelRect, const QString& labelCaption,
                  const PercentRect& editRect, const QString& editText) override;
    QString GetFieldText(int index) override;
    void StopSpotSequence() override;
    void SetInstruction(const QString& text) override;
    void SetMemo(const QString& text, int bottomPercent) override;
    void ShowPicture(const QImage* picture, const PercentRect& rect) override;
    void ShowFlash(const QString& text, const Font* font) override;
    void HideFlash() override;
    void GoToFrame(TQFrameBase* frame, Handler onReturn) override;
    void FrameFinished() override;
    void PlayFile(const QString& fileName, std::optional<PixelRect> videoRect, Handler onDone) override;
    void StopPlay() override;
    void RecordSound(const QString& fileName) override;
    void StopRecording() override;
    bool StartSession() override;
    void SetResultSection(const QString& name) override;
    void WriteResult(const QString& key, const QString& value) override;
    void EndSession() override;
    void StartSpotSequence(const QString& letters, int initialDelay, int onDuration, int gap, int afterDelay,
                           int responseTimeout, Handler onShown, Handler onInterrupted, Handler onResponseDone,
                           bool ignoreTouches) override;
    QString GetSpotResponse() override;
    void ShowDigit(int index, const QString& text, const PercentRect& rect, Handler onClick, Color color) override;
    void SetProgress(int position, int max, const PercentRect& rect) override;
    void SetTrafficLight(int light, const PercentRect& rect) override;
    void SetTappingSpot(const PercentRect& rect, Handler onClick, Color color) override;
    void AddTrailCircle(const QString& caption, int xPercent, int yPercent) override;
    void ShowTrail(Handler onCompleted, Handler onLink, Handler onError) override;
    void LinkNextCircle() override;
    void ClearTrailHandlers() override;
    void SetWhiteCard(const PercentRect& rect, Color color) override;
    void SetMatrix(const QStringList& setup, const PercentRect& rect) override;
    QStringList GetMatrix() override;
    void HideMatrix() override;
    void SetColorSpots(const PercentRect& red, const PercentRect& green, const PercentRect& yellow,
                       const PercentRect& blue, Color color) override;
    void ActivateColorSpot(int which, Color offColor, Handler onPress, Color onColor) override;
    void SetPurpleSpot(const PercentRect& rect, Color color, Handler onPress, Handler onRelease) override;
    void SetSpotBorder(int which, bool border) override;
    void ShowHand(int xPercent, int yPercent) override;
    void HideHand() override;
    void ClickHand(int durationMs, Handler onDone) override;
    void MoveHand(int xPercent, int yPercent, Handler onDone) override;
    void MoveHandToSpot(char letter, Handler onDone) override;
    void MoveHandToCircle(int index, Handler onDone) override;
    void Log(const QString& text) override;
    int GetControlMode() override { return controlMode_; }
    bool IsSessionOpen() override { return results_.has_value(); }
    void SetClock(const QString& caption, const PercentRect& rect, int position, int max) override;
    void StartClock(Handler onFull) override;
    void StopClock() override;
    void SetMaze(int rows, const PercentRect& rect, Color circleFill, Color background) override;
    void SetMazeCell(int col, int row, int value) override;
    bool GetLastTouch(int& xPercent, int& yPercent, bool& down) override;
    void SetBackground(Color color) override;
    Color GetBackground() override { return model_.background; }
    void RestartBattery() override;

    // The debriefing form of the last session: the operator's answers go to "debrief.txt"
    // and the session's files into its package. True when the package was written (the
    // session then no longer counts as unsaved); false when the operator cancelled.
    bool Debrief();
    // When the last session is unsaved, asks whether to save it now and, on Yes, debriefs.
    // False when the operator cancelled the question or the debriefing.
    bool offerToSave();
    // The session marker (subject "-" session) of the session opened last; empty before.
    const QString& sessionMarker() const { return sessionMarker_; }

    Scheduler& scheduler() override { return *services_.scheduler; }
    Dialogs& dialogs() override { return *services_.dialogs; }
    Platform& platform() override { return *services_.platform; }
    AnswerTally& tally() override { return tally_; }
    qint64 inputTime() override;
    std::shared_ptr<const StimulusOnset> stimulusShown() override { return onsets_.shown(); }
    qint64 onsetOf(const StimulusOnset& stimulus) override { return onsets_.onsetOf(stimulus); }
    std::optional<QString> existingFile(const QString& name) override;
    QString newFilePath(const QString& name) override;

    // ---- the window's own operations ----------------------------------------------------------
    void setControlForm(ControlForm* form);
    ControlForm* controlForm() const { return form_; }
    bool demonstrationMode() const;
    // Make `frame` current and run it.
    void StartFrame(TQFrameBase* frame);
    TQFrameBase* currentFrame() const { return currentFrame_; }
    // The operator or the control computer takes over: the current step stops, and a message
    // still on screen goes with it, so that its end neither carries the stopped run on nor
    // cuts off the sound of the step that comes next.
    void StopRunningStep();
    // Pauses (true) or goes on with (false) the sound, video or recording of the running step
    // while the battery is held; the scheduler holds its timers itself.
    void holdMedia(bool held);
    // The window was shown for the first time: the battery starts at its welcome screen.
    void windowShown();
    void setControlMode(int mode) { controlMode_ = mode; }
    // Lay the window out for a new size (placement of spots, memo, flash).
    void resize(QSize size);
    // Where the window's top-left corner is on the screen (touch-monitor coordinates).
    void setWindowOrigin(QPoint origin) { windowOrigin_ = origin; }

    // ---- input from the view (window pixels) ------------------------------------------------
    // `eventTimeUs` is when the event happened on the scheduler's clock, where the view
    // knows it; without it the event counts as happening now.
    void pointerDown(QPoint p, std::optional<qint64> eventTimeUs = std::nullopt);
    void pointerUp(QPoint p, std::optional<qint64> eventTimeUs = std::nullopt);
    void pointerMove(QPoint p, std::optional<qint64> eventTimeUs = std::nullopt);
    void setFieldText(int index, const QString& text);
    // Runs `handle` as the handling of a key (or the text it typed) that happened at
    // `eventTimeUs`, as the pointer entries above do for presses.
    void keyInput(std::optional<qint64> eventTimeUs, const std::function<void()>& handle);
    // The touch monitor's record, in window pixels (the window has no offset headless).
    void recordTouch(QPoint screenPoint, bool down, const QString& what);
    // Mixes a mouse message into the results key pool while a session is open.
    void stirKeyPool(QPoint screenPoint);

    // ---- what the view and tests read -------------------------------------------------------
    const ScreenModel& model() const { return model_; }
    // Where the view reports when its frames reached the screen.
    StimulusOnsets& stimulusOnsets() { return onsets_; }
    SessionLog& sessionLog() { return log_; }
    const std::optional<QStringList>& resultsList() const { return results_; }
    QString resultSection() const { return section_; }
    int returnStackDepth() const { return int(returnStack_.size()); }
    bool isRecording() const { return recording_; }
    // The journal of the open supervised session; null when there is none.
    const SessionJournal* journal() const { return journal_.get(); }
    // Sessions whose encoded files no folder could take: they exist in memory only.
    int sessionsInMemoryOnly() const { return sessionsInMemoryOnly_; }

    // The operator's hot spot in the bottom-right corner was double-clicked.
    std::function<void()> onHotSpotDoubleClick;
    // Presses closer together than this on the hot spot make a double click.
    static constexpr int kDoubleClickMs = 500;

    // Called with every results line "section\tkey\tvalue" as it is written.
    std::function<void(const QString&)> onResult;
    // Sends a failure report to the control computer when one is connected and has passed
    // its handshake; false when there is none (the operator is then told in a message box).
    std::function<bool(const QString&)> reportToControlComputer;

    static constexpr int kReturnStackSize = 20;

Q_SIGNALS:
    void changed();

private:
    // The placement rule: percent of the window to pixels, integer arithmetic throughout.
    struct Placement {
        int left, top, width, height;
    };
    Placement placement(const PercentRect& r) const;
    QRect place(const PercentRect& r) const;
    void logPlacement(const QString& name, const PercentRect& r);
    void endDigitHighlight();
    void touched();
    void spotTick();
    void spotFinish();
    void spotTouch(QPoint p);
    void endSpotHighlight();
    bool pressPaintedControl(QPoint p);
    static constexpr int kSequenceSpots = 9;  // Spot1..Spot9 answer to a..i
    void playFileNotify(quint64 generation);
    void checkError(const MediaError& error);
    // A recording that could not be made or saved: logged, and told to the operator.
    void recordingFailed(const QString& what, const MediaError& error);

    Services services_;
    ScreenModel model_;
    SessionLog log_;
    QPointer<ControlForm> form_;
    QPointer<TQFrameBase> currentFrame_;
    std::vector<Handler> returnStack_;
    QString section_;
    std::optional<QStringList> results_;
    AnswerTally tally_;
    int controlMode_ = 0;

    // sound
    std::unique_ptr<MediaPlayback> player_;
    Handler soundDone_;
    quint64 playGeneration_ = 0;
    bool recording_ = false;
    QString recordingName_;

    // spot sequence
    struct SpotSequence {
        int state = -1;
        int step = 0;
        int index = 0;
        QString letters;
        QString response;
        int initialDelay = 1000, onDuration = 200, gap = 1000, afterDelay = 5000, responseTimeout = 5000;
        Handler onShown, onInterrupted, onResponseDone;
        bool ignoreTouches = false;
        TimerId timer = 0;
        TimerId highlightTimer = 0;
        int highlighted = -1;  // the square lit by a touch, until its flash ends
    } spots_;
    void setSpotTimer(int ms);
    void stopSpotTimer();

    // clock
    Handler clockFull_;
    TimerId clockTimer_ = 0;

    // painted controls
    void placeControl(PaintedControl& control, const PercentRect& rect);
    int activeColorSpot_ = 0;
    Handler colorSpotPress_;
    PaintedControl* captured_ = nullptr;     // the painted control that took the last press
    TTappingSpot* pendingClick_ = nullptr;   // a spot whose release will be a click
    qint64 pendingClickPressUs_ = 0;         // when the press of that click happened
    qint64 lastSpotPressUs_ = -1;
    PaintedControl* lastSpotPressed_ = nullptr;

    // the demonstration hand
    QPoint handPositionFor(int xPercent, int yPercent) const;
    void startGlide(QPoint target, Handler onDone, const QString& logLine);
    void glideStep();
    void stopHandTimer();
    QPoint handTarget_;
    Handler handDone_;
    TimerId handTimer_ = 0;

    // What the window's controls pass as sender, so handlers can read their Tag.
    std::array<ControlSender*, ScreenModel::kButtons> buttonSenders_{};
    std::array<ControlSender*, ScreenModel::kDigits> digitSenders_{};

    // session files
    KeyPool& keyPool() { return services_.keyPool ? *services_.keyPool : ownKeyPool_; }
    bool askInitialForm();
    void writeSessionFiles();
    // The silent file the recording steps leave before they record; empty when there is none.
    QByteArray recordingPlaceholder();
    // The package a session is saved to unless the operator names another: a name of its own
    // in the package folder, never one taken already.
    QString defaultPackagePath(const QString& marker) const;
    QString packageFolder() const;
    ErrorOr<void> writePackage(const package::Sources& sources, const QString& path);
    static QString packageContentsNote(const QString& marker, const package::Sources& sources);
    // Which session the data folder's files belong to.
    SessionFolder sessionFolder_;
    QString sessionMarker_;
    QString packagePath_;  // the debriefing's package, as the initial form named it
    KeyPool ownKeyPool_;
    // Why the results key cannot be used; empty when it can. Checked once, when the host is made.
    QString resultsKeyProblem_;

    // session journal
    void openJournal();
    void closeJournal(bool filesSaved);
    void journalLine(SessionJournal::Kind kind, const QString& text);
    std::unique_ptr<SessionJournal> journal_;
    bool journalFailing_ = false;
    QString subject_, sessionNumber_;
    // What was recovered from the data folder at start; repeated in the next session's log.
    QStringList recoveryNotes_;
    int sessionsInMemoryOnly_ = 0;
    // Sessions whose files could not all be saved in the data folder, kept (encoded) for as
    // long as the program runs.
    std::vector<SessionFiles> unsavedSessions_;

    // The time of the input event being handled, while one is (see inputTime()).
    class InputMoment;
    // Logs the timing self-check of the step that is ending, where time is real.
    void reportTiming();
    std::optional<qint64> inputTimeUs_;
    StimulusOnsets onsets_{*services_.scheduler};

    // touch monitor
    bool touchMonitor_ = false;
    QPoint windowOrigin_;
    QPoint lastTouch_;
    bool touchDown_ = false;
    qint64 lastHotSpotPressUs_ = -1;
    int pressedDigit_ = -1;
};
