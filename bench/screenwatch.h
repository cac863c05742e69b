#pragma once
// An observer of the screen that owes nothing to the program it watches: on its own X
// connection and thread it reads a small probe region of the X server's framebuffer through
// MIT-SHM thousands of times a second and notes, on the system's monotonic clock, when the
// region's pixels change. What the server has in its framebuffer is what a display connected
// to it scans out, so a change seen here is the stimulus's onset as far as software can see it.
//
// Each read is one round trip; the server copies the pixels at some moment between sending the
// request and receiving the reply, taken as their midpoint. A change is placed halfway between
// the read that still showed the old pixels and the first read that shows the new ones; the
// gap between reads bounds the error, and is reported.
//
// It can also answer like a subject: on each change away from the first picture it saw (a
// target appearing), it presses the pointer button through XTest a chosen time after the
// observed change, so a response time whose true value is known can be compared with the one
// the program under test records.
//
// Include after Qt's headers (Xlib's macros); bench/xinput.h loads the libraries.

#include "benchsupport.h"

#include <QRect>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <time.h>
#include <vector>

#include "xinput.h"  // last: Xlib's macros

namespace bench {

class ScreenWatch {
public:
    struct Change {
        qint64 atUs;     // monotonic clock
        qint64 boundUs;  // the true change lies within atUs +- boundUs
        bool away;       // the pixels differ from the first picture (an onset, not the return)
    };
    struct Press {
        qint64 onsetUs;  // the observed change it answers
        qint64 sentUs;   // when the answering event (press, or release for a click) was sent
    };
    // How the watch answers an onset: not at all, a press at the due time (released 40 ms
    // later), or a click completed at the due time (pressed 30 ms before, released then), for
    // programs that take the release as the answer.
    enum class Answer { None, PressAtDue, ReleaseAtDue };

    explicit ScreenWatch(XLibrary& x) : x_(x) {}
    ~ScreenWatch() { stop(); }

    // Starts watching `probe` (screen pixels); false with `problem` when the display cannot be
    // read this way. The first picture is the one present now.
    bool start(QRect probe, QString& problem) {
        display_ = x_.openDisplay(nullptr);
        if (!display_) return fail(problem, QStringLiteral("the X display cannot be opened"));
        if (!x_.shmQueryExtension(display_))
            return fail(problem, QStringLiteral("the X server offers no MIT-SHM extension"));
        const int screen = x_.defaultScreen(display_);
        image_ = x_.shmCreateImage(display_, x_.defaultVisual(display_, screen),
                                   unsigned(x_.defaultDepth(display_, screen)), ZPixmap, nullptr, &shm_,
                                   unsigned(probe.width()), unsigned(probe.height()));
        if (!image_) return fail(problem, QStringLiteral("no shared-memory image could be made"));
        shm_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(image_->height), IPC_CREAT | 0600);
        if (shm_.shmid < 0) return fail(problem, QStringLiteral("no shared memory segment could be made"));
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        if (shm_.shmaddr == reinterpret_cast<char*>(-1) || !x_.shmAttach(display_, &shm_))
            return fail(problem, QStringLiteral("the X server could not attach the shared memory"));
        x_.sync(display_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        probe_ = probe;
        if (!read()) return fail(problem, QStringLiteral("the probe region cannot be read"));
        first_ = last_ = pixels();
        // Presses land in the middle of the probe.
        x_.fakeMotion(display_, -1, probe.center().x(), probe.center().y(), 0);
        x_.sync(display_, False);
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void stop() {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) {
            if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1)) {
                x_.shmDetach(display_, &shm_);
                x_.sync(display_, False);
                shmdt(shm_.shmaddr);
            }
            if (image_) {
                image_->data = nullptr;
                image_->f.destroy_image(image_);
            }
            x_.closeDisplay(display_);
        }
        display_ = nullptr;
        image_ = nullptr;
        shm_ = {};
    }

    // From now on each onset is answered `answer`-wise at `wantedUs()` after it.
    void answer(Answer answer, std::function<qint64()> wantedUs) {
        std::lock_guard lock(mutex_);
        answer_ = answer;
        wanted_ = std::move(wantedUs);
    }

    std::vector<Change> takeChanges() {
        std::lock_guard lock(mutex_);
        return std::exchange(changes_, {});
    }
    std::vector<Press> takePresses() {
        std::lock_guard lock(mutex_);
        return std::exchange(presses_, {});
    }
    // Reads per second while watching.
    double readsPerSecond() const {
        const qint64 watched = watchedUs_.load();
        return watched > 0 ? double(reads_.load()) * 1e6 / double(watched) : 0.0;
    }

private:
    bool fail(QString& problem, const QString& why) {
        problem = why;
        stop();
        return false;
    }
    bool read() {
        const qint64 sent = monotonicNowUs();
        const bool ok = x_.shmGetImage(display_, x_.defaultRootWindow(display_), image_, probe_.x(), probe_.y(), AllPlanes);
        readAtUs_ = (sent + monotonicNowUs()) / 2;
        return ok;
    }
    std::vector<char> pixels() const {
        return {image_->data, image_->data + size_t(image_->bytes_per_line) * size_t(image_->height)};
    }
    bool samePixels(const std::vector<char>& v) const {
        return std::memcmp(v.data(), image_->data, v.size()) == 0;
    }

    void run() {
        setThreadScheduling(0, 30);  // the observer, never the system observed
        qint64 previousReadUs = readAtUs_;
        while (!quit_) {
            // About 5,000 reads a second, without taking a core from the X server.
            std::this_thread::sleep_for(std::chrono::microseconds(120));
            if (!read()) break;
            const qint64 gap = readAtUs_ - previousReadUs;
            watchedUs_ += gap;
            ++reads_;
            previousReadUs = readAtUs_;
            if (samePixels(last_)) continue;
            last_ = pixels();
            const Change c{readAtUs_ - gap / 2, gap / 2, !samePixels(first_)};
            Answer answer;
            qint64 wanted = 0;
            {
                std::lock_guard lock(mutex_);
                changes_.push_back(c);
                answer = answer_;
                if (answer != Answer::None && c.away) wanted = wanted_();
            }
            if (answer == Answer::None || !c.away) continue;
            // While it answers it does not watch: the next picture starts a fresh stretch.
            respond(answer, c.atUs + wanted, c.atUs);
            if (!read()) break;
            last_ = pixels();
            previousReadUs = readAtUs_;
        }
    }

    void respond(Answer answer, qint64 dueUs, qint64 onsetUs) {
        qint64 sent = 0;
        if (answer == Answer::PressAtDue) {
            sleepUntilUs(dueUs);
            sent = monotonicNowUs();
            x_.fakeButton(display_, 1, True, 0);
            x_.flush(display_);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            x_.fakeButton(display_, 1, False, 0);
        } else {
            sleepUntilUs(dueUs - 30000);
            x_.fakeButton(display_, 1, True, 0);
            x_.flush(display_);
            sleepUntilUs(dueUs);
            sent = monotonicNowUs();
            x_.fakeButton(display_, 1, False, 0);
        }
        x_.flush(display_);
        std::lock_guard lock(mutex_);
        presses_.push_back({onsetUs, sent});
    }

    XLibrary& x_;
    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    QRect probe_;
    std::vector<char> first_, last_;
    qint64 readAtUs_ = 0;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<qint64> watchedUs_{0}, reads_{0};
    std::mutex mutex_;
    Answer answer_ = Answer::None;
    std::function<qint64()> wanted_;
    std::vector<Change> changes_;
    std::vector<Press> presses_;
};

}  // namespace bench
