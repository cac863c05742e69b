#pragma once
// The real test window wired as the station program wires it (QtScheduler, Qt dialogs and
// platform, the host and TMulChoice), with a test screen of answer buttons and a progress
// band that a repeating timer moves, so the window keeps repainting while figures are taken.

#include "engine/qtscheduler.h"
#include "host/fakemedia.h"
#include "host/mulbase.h"
#include "window/qtdialogs.h"
#include "window/qtplatform.h"
#include "window/testwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <memory>

namespace bench {

class Station {
public:
    Station() : media_(scheduler_), platform_({}), host_(services()) {
        window_ = std::make_unique<TMulChoice>(host_);
        dialogs_.setParent(window_.get());
        platform_.setWindow(window_.get());
    }
    ~Station() {
        if (animation_) scheduler_.kill(animation_);
    }

    QtScheduler& scheduler() { return scheduler_; }
    MulBase& host() { return host_; }
    TMulChoice& window() { return *window_; }

    // Shows the window full screen and waits until it is exposed and laid out.
    void present() {
        window_->present(false);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000 && !(window_->isVisible() && window_->windowHandle() &&
                                       window_->windowHandle()->isExposed()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (t.elapsed() < 3300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // A question with four answer buttons and a moving progress band (repainted every 20 ms,
    // unless `still`).
    void showTestScreen(Handler onAnswer, bool still = false) {
        host_.SetInstruction(QStringLiteral("Which word names a colour?"));
        const QString answers[4] = {QStringLiteral("Table"), QStringLiteral("Green"), QStringLiteral("River"),
                                    QStringLiteral("Seven")};
        for (int i = 0; i < 4; ++i)
            host_.SetButton(i, answers[i], {10 + 21 * i, 55, 28 + 21 * i, 75}, onAnswer, 16, colors::Black);
        if (!animation_ && !still)
            animation_ = scheduler_.start(
                20, [this] { host_.SetProgress(++step_ % 100, 100, {10, 85, 90, 95}); }, true);
    }

    // The centre of answer button `index` in screen pixels.
    QPoint buttonCentreOnScreen(int index) {
        return window_->mapToGlobal(host_.model().buttons[index].bounds.center());
    }

private:
    MulBase::Services services() {
        MulBase::Services s;
        s.scheduler = &scheduler_;
        s.media = &media_;
        s.dialogs = &dialogs_;
        s.platform = &platform_;
        s.resolveFile = [](const QString& name) { return name; };
        s.newFilePath = [](const QString& name) { return name; };
        return s;
    }

    QtScheduler scheduler_;
    FakeMedia media_;
    QtDialogs dialogs_;
    QtPlatform platform_;
    MulBase host_;
    std::unique_ptr<TMulChoice> window_;
    TimerId animation_ = 0;
    int step_ = 0;
};

}  // namespace bench
