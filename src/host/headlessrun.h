#pragma once
// A battery run on the screen model in virtual time: scripted touches, keys and dialog
// answers go in; the session log and results lines come out; nothing waits in real time.

#include "engine/virtualscheduler.h"
#include "inputscript.h"
#include "mulbase.h"
#include "recordingplatform.h"
#include "scripteddialogs.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <random>

class ControlForm;
class Media;

class HeadlessRun {
public:
    struct Options {
        QSize size{1024, 768};
        QString dataDir = QStringLiteral(".");
        std::function<QString(const QString&)> resolveFile;
        std::function<QString(const QString&)> newFilePath;
        QByteArray resultsPublicKey;  // empty: none, and no supervised session opens
        std::optional<qint64> runForMs;        // stop after this much virtual time
        std::optional<quint32> randomSubject;  // seed of a subject who answers at random
        std::vector<std::pair<qint64, QString>> screenshots;  // (virtual ms, PNG file)
        std::function<QImage(const ScreenModel&)> render;     // draws the model for screenshots
        // Virtual time keeps pace with the real clock and the Qt event loop runs between the
        // battery's events, so that sockets are served (the control link). A battery with
        // nothing left to do then waits for as long as `keepWaiting` says something outside
        // it (a control computer) may still act.
        bool realTime = false;
        std::function<bool()> keepWaiting;
        // Sends a supervised session's encoded files on as it ends; null: no upload.
        std::function<void(MulBase&, const SessionFiles&)> transmit;
        QString packageFolder;  // empty: "packages" in the data folder
        // Told of each package the debriefing wrote; called as each step is entered.
        std::function<void(MulBase&, const QString& packagePath, const QString& marker)> packaged;
        std::function<void(MulBase&)> betweenSteps;
    };
    // Stalled: the battery went round steps that take no time, and time could not move on.
    enum class Outcome { Ended, TimeUp, Waiting, Stalled };

    // `makeMedia` builds the media device on the run's own scheduler.
    HeadlessRun(Options options, std::function<std::unique_ptr<Media>(Scheduler&)> makeMedia);
    ~HeadlessRun();

    void setInput(const InputScript& script);
    // Starts the battery at its welcome screen and runs until it ends, time is up, or nothing
    // is left to happen.
    Outcome run(ControlForm* form);

    MulBase& host() { return *host_; }
    VirtualScheduler& scheduler() { return scheduler_; }
    ScriptedDialogs& dialogs() { return dialogs_; }
    RecordingPlatform& platform() { return platform_; }
    // Exit status asked for by the battery (set when it ended).
    std::optional<int> exitStatus() const { return platform_.exitStatus; }
    // Lines of problems met during the run (unwritable screenshots ...).
    QStringList problems;
    // Keys from the script go here (the operator-key handling).
    std::function<void(const QString&)> onKey;

private:
    QPoint toPixels(QPointF percent) const;
    void deliver(const InputEvent& e);
    struct Target {
        QPoint at;
        bool hold = false;  // the finger stays down until the subject's next move
    };
    std::vector<Target> randomTargets() const;
    bool trailTakesTouches() const;
    void randomTouch();
    void takeScreenshot(const QString& file);
    // Runs the Qt event loop for up to `ms` real milliseconds.
    static void serveEvents(int ms);

    Options options_;
    VirtualScheduler scheduler_;
    ScriptedDialogs dialogs_;
    RecordingPlatform platform_;
    std::unique_ptr<Media> media_;
    std::unique_ptr<MulBase> host_;
    std::vector<InputEvent> events_;
    QPoint pointer_;
    std::mt19937 random_;
    std::optional<QPoint> held_;  // where the random subject's finger rests
};
