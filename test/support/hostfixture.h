#pragma once
// A host on virtual time for step and host tests: build a small battery in code or from
// YAML text, run steps, advance the clock, touch the window, and read back the log lines
// (without their time stamps), the results lines and the modal windows that opened.

#include "engine/controlform.h"
#include "engine/frame.h"
#include "host/headlessrun.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class HostTest : public ::testing::Test {
protected:
    HostTest();
    ~HostTest() override;

    MulBase& host() { return run_->host(); }
    VirtualScheduler& clock() { return run_->scheduler(); }
    ScriptedDialogs& dialogs() { return run_->dialogs(); }
    RecordingPlatform& platform() { return run_->platform(); }
    const ScreenModel& screen() { return host().model(); }

    // A control form for components made in code; `tag` 0 is supervised mode.
    ControlForm& form(int tag = 1);
    template <class T>
    T* add(const QString& name) {
        auto* c = new T(&form());
        c->setObjectName(name);
        return c;
    }
    // Loads `yaml` (one edition file) as the battery; fails the test on a load error.
    ControlForm& loadBattery(const QString& yaml, const QString& edition = QStringLiteral("TestBattery"));
    // The error that loading `yaml` (one edition file, battery.yaml) stops with, as
    // "file:line: message"; empty when it loads.
    QString batteryError(const QString& yaml, const QString& edition = QStringLiteral("TestBattery"));
    // Loads an edition from a battery folder (its sounds are found there too).
    ControlForm& loadBatteryFolder(const QString& folder, const QString& edition);
    // The station's own battery folder in the source tree.
    static QString stationBattery() { return QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"); }

    // Enter a step as the window would, then let everything due now happen.
    void start(TQFrameBase* frame);
    void advance(qint64 ms) { clock().advance(ms); }
    // Lets virtual time run, in small steps, until `condition` holds; false if it still does
    // not after `limitMs`.
    bool waitUntil(const std::function<bool()>& condition, qint64 limitMs = 600000);
    // A touch at window pixels: down, then up 50 ms later (as a scripted touch).
    void touch(QPoint p);
    void press(QPoint p) { host().pointerDown(p); }

    // The repeat-or-continue screen of a test's flow control: waits for it and presses CONTINUE.
    void pressContinue();
    // Opens a supervised session for subject S7 (version 1) and enters the step `name` of the
    // loaded battery.
    void startSessionAt(const QString& name);
    bool inStep(const QString& name) { return host().currentFrame() && host().currentFrame()->Name() == name; }
    // Lets `ms` of virtual time run one millisecond at a time and returns what happened, as
    // "<ms since the watch began> <what>" lines: "+fact" when a fact that `state` reports appears, "-fact"
    // when it goes, and every new session-log line that `logFilter` matches. Stops early, at
    // the end of that millisecond, once `until` holds (when given).
    QStringList watch(qint64 ms, const std::function<QStringList()>& state, const QString& logFilter = QString(),
                      const std::function<bool()>& until = nullptr);

    // Writes silent narration files n1.wav, n2.wav ... in the data folder, of these lengths.
    void writeNarrations(std::initializer_list<int> lengthsMs);
    // Stops `demonstration` once its hand is on screen and checks that the hand goes and that
    // nothing of the step goes on afterwards.
    void expectStopEndsTheDemonstration(TQFrameBase* demonstration);

    // Session-log texts since the last call of takeLog() (time stamps removed).
    QStringList takeLog();
    QStringList log() const { return logTexts_; }
    QStringList results() const { return results_; }
    // Opens a supervised session as the operator would: subject `subject`, session list item
    // `version` ("1" or "2") chosen on the session form.
    void openSession(const QString& subject, const QString& version = QStringLiteral("1"));
    // Names of the steps entered so far ("Go to frame" lines of the log), in order.
    QStringList framesEntered() const;
    // The name of the current step, or empty.
    QString currentStep() { return host().currentFrame() ? host().currentFrame()->Name() : QString(); }
    // Results lines of `section`, as "key=value".
    QStringList resultsOf(const QString& section) const;

    // A file in the data folder (sounds for the fake media are found there).
    QString dataPath(const QString& name) const { return data_.filePath(name); }
    QString dataDir() const { return data_.path(); }

private:
    QTemporaryDir data_;
    QTemporaryDir battery_;
    QString batteryDir_;
    std::unique_ptr<HeadlessRun> run_;
    std::unique_ptr<ControlForm> form_;
    QStringList logTexts_;
    int taken_ = 0;
    QStringList results_;
};

// Readable test failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{\n";
    for (const QString& s : l) *os << "  \"" << s.toStdString() << "\"\n";
    *os << "}";
}

// Writes a silent 16-bit mono WAV of `ms` milliseconds.
void writeSilentWav(const QString& path, int ms, int rate = 22050);

// The seams of a host that a test builds itself: every name the battery gives is a path as it
// stands, and a new file is written where it is named.
MulBase::Services plainServices(Scheduler& scheduler, Media& media, Dialogs& dialogs, Platform& platform);
