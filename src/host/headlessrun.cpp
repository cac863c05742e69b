/*
 * Runs a battery on the screen model in virtual time. The constructor wires the run's scheduler,
 * media device, scripted dialogs and recording platform into a MulBase host, and setInput loads
 * the timed events and queues the dialog answers. run() then loops: each round it runs posted
 * work, finds the earliest of the next due timer, scripted event, screenshot and random-subject
 * touch, and moves virtual time to that moment. Timers due at a moment run before input at the
 * same moment. With realTime set, the loop serves the Qt event loop in short slices until the real
 * clock catches up.
 */
#include "headlessrun.h"

#include "engine/controlform.h"
#include "engine/frame.h"
#include "media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <limits>

HeadlessRun::HeadlessRun(Options options, std::function<std::unique_ptr<Media>(Scheduler&)> makeMedia)
    : options_(std::move(options)) {
    // The media device is built before the services are filled so that media_.get() is already
    // set; it runs on scheduler_, which is constructed first because it is declared before media_.
    media_ = makeMedia(scheduler_);
    MulBase::Services s;
    s.scheduler = &scheduler_;
    s.media = media_.get();
    s.dialogs = &dialogs_;
    s.platform = &platform_;
    s.resolveFile = options_.resolveFile;
    s.newFilePath = options_.newFilePath;
    s.resultsPublicKey = options_.resultsPublicKey;
    s.dataDir = options_.dataDir;
    s.packageFolder = options_.packageFolder;
    // These callbacks dereference host_ only when called, which is during run(), after host_ has
    // been made below.
    if (options_.transmit) s.transmit = [this](const SessionFiles& files) { options_.transmit(*host_, files); };
    if (options_.packaged)
        s.packaged = [this](const QString& path, const QString& marker) { options_.packaged(*host_, path, marker); };
    if (options_.betweenSteps) s.betweenSteps = [this] { options_.betweenSteps(*host_); };
    host_ = std::make_unique<MulBase>(s);
    host_->resize(options_.size);
    // The generator is seeded only for a random subject; without one, nextRandomMs stays -1 and
    // randomTouch is never reached.
    if (options_.randomSubject) random_.seed(*options_.randomSubject);
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::setInput(const InputScript& script) {
    // Events replace any earlier script and are taken to be in time order, as InputScript::parse
    // leaves them; answers are added to whatever the dialogs already hold.
    events_ = script.events;
    for (const auto& a : script.answers) dialogs_.queue(a);
}

QPoint HeadlessRun::toPixels(QPointF percent) const {
    // Percent is scaled to the run's size and truncated, e.g. (50, 33.3) in 1024x768 gives (512,
    // 255).
    return QPoint(int(percent.x() * options_.size.width() / 100.0), int(percent.y() * options_.size.height() / 100.0));
}

void HeadlessRun::deliver(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Down:
        pointer_ = toPixels(e.percent);
        host_->pointerDown(pointer_);
        break;
    case InputEvent::Move:
        pointer_ = toPixels(e.percent);
        host_->pointerMove(pointer_);
        break;
    // An Up carries no position, so it releases where the last Down or Move put the pointer.
    case InputEvent::Up: host_->pointerUp(pointer_); break;
    case InputEvent::Key:
        // Without an onKey handler a scripted key is dropped.
        if (onKey) onKey(e.name);
        break;
    case InputEvent::Text: host_->setFieldText(e.field, e.name); break;
    }
}

// A subject who touches something that answers: an enabled button, a digit that takes
// clicks, the spot board, a tapping circle or lit target that takes touches, the base of the
// reaction-time test (held down until the subject's next move), or the next circle of a
// linking trail or, now and then by mistake, the one after it.
std::vector<HeadlessRun::Target> HeadlessRun::randomTargets() const {
    const ScreenModel& m = host_->model();
    std::vector<Target> targets;
    for (const ButtonItem& b : m.buttons)
        if (b.visible && b.enabled) targets.push_back({b.bounds.center()});
    for (const DigitItem& d : m.digits)
        if (d.visible && d.onClick) targets.push_back({d.bounds.center()});
    for (int i = 0; i < 9; ++i)
        if (m.spots[i].visible) targets.push_back({m.spots[i].bounds.center()});
    for (const TTappingSpot* spot : {&m.redSpot, &m.greenSpot, &m.yellowSpot, &m.blueSpot})
        if (spot->isVisible() && (spot->OnClick || spot->OnMouseDown)) targets.push_back({spot->bounds().center()});
    if (m.purpleSpot.isVisible() && m.purpleSpot.OnMouseDown) targets.push_back({m.purpleSpot.bounds().center(), true});
    if (trailTakesTouches()) {
        const TTrail& trail = m.trail;
        // Offers the circle at linkedCount and the one after it, when there is one: with 3 of 8
        // linked, circles 3 and 4; with 7 of 8 linked, only circle 7. Circle coordinates are
        // relative to the trail, so its top-left is added.
        for (int i = trail.linkedCount(); i < trail.circleCount() && i <= trail.linkedCount() + 1; ++i)
            targets.push_back({QPoint(trail.CircleX(i), trail.CircleY(i)) + trail.bounds().topLeft()});
    }
    return targets;
}

bool HeadlessRun::trailTakesTouches() const {
    const TTrail& trail = host_->model().trail;
    // A trail counts only while it has a completion handler and unlinked circles are left.
    return trail.isVisible() && trail.isEnabled() && trail.OnCompleted && trail.linkedCount() < trail.circleCount();
}

void HeadlessRun::randomTouch() {
    const std::vector<Target> targets = randomTargets();
    if (targets.empty()) return;
    // Every target has the same chance, whatever kind it is.
    const Target target = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random_)];
    // A finger held from the last touch is lifted first, so the reaction-time base stays down
    // exactly until the subject's next move.
    if (held_) {
        host_->pointerUp(*held_);
        held_.reset();
    }
    host_->pointerDown(target.at);
    if (target.hold)
        held_ = target.at;
    else
        host_->pointerUp(target.at);
}

void HeadlessRun::takeScreenshot(const QString& file) {
    // A missing renderer or a failed save is recorded in problems and the run goes on.
    if (!options_.render) {
        problems << QStringLiteral("no renderer for the screenshot %1").arg(file);
        return;
    }
    const QImage image = options_.render(host_->model());
    if (!image.save(file, "PNG")) problems << QStringLiteral("the screenshot %1 could not be written").arg(file);
}

void HeadlessRun::serveEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

HeadlessRun::Outcome HeadlessRun::run(ControlForm* form) {
    host_->setControlForm(form);
    // Screenshots are sorted by virtual ms on a copy; stable_sort keeps shots at the same moment
    // in their given order.
    auto shots = options_.screenshots;
    std::stable_sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t nextEvent = 0, nextShot = 0;
    // -1 means no random touch is scheduled.
    qint64 nextRandomMs = -1;
    auto scheduleRandom = [&] {
        // Touches come in bursts with now and then a long pause, so that answers which close
        // after a pause (a keypad with no "done" key) get closed too.
        if (!options_.randomSubject) return;
        // A trail is worked through steadily, one circle after another.
        if (trailTakesTouches()) {
            nextRandomMs = scheduler_.nowMs() + std::uniform_int_distribution<int>(300, 1200)(random_);
            return;
        }
        // One draw in four (a 0 out of 0..3) gives a pause of 6 to 9 s; otherwise the next touch
        // comes 0.4 to 2 s later.
        const bool pause = std::uniform_int_distribution<int>(0, 3)(random_) == 0;
        nextRandomMs = scheduler_.nowMs() + (pause ? std::uniform_int_distribution<int>(6000, 9000)(random_)
                                                   : std::uniform_int_distribution<int>(400, 2000)(random_));
    };
    scheduleRandom();
    host_->windowShown();
    constexpr qint64 kNever = std::numeric_limits<qint64>::max();
    const qint64 limitUs = options_.runForMs ? *options_.runForMs * 1000 : kNever;
    QElapsedTimer realClock;
    realClock.start();
    // Outside input comes in at most this long after it arrives, in real time.
    constexpr qint64 kServeSliceUs = 20000;

    for (;;) {
        // Posted work runs before the exit check, so an exit asked for by posted work ends the run
        // in the same round.
        scheduler_.runPosted();
        if (platform_.exitStatus) return Outcome::Ended;
        if (scheduler_.stalled()) return Outcome::Stalled;
        // A negative nextDueUs means no timer is pending.
        const qint64 timerUs = scheduler_.nextDueUs() < 0 ? kNever : scheduler_.nextDueUs();
        const qint64 eventUs = nextEvent < events_.size() ? events_[nextEvent].atMs * 1000 : kNever;
        const qint64 shotUs = nextShot < shots.size() ? shots[nextShot].first * 1000 : kNever;
        const qint64 randomUs = nextRandomMs >= 0 ? nextRandomMs * 1000 : kNever;
        const qint64 inputUs = std::min({eventUs, shotUs, randomUs});
        // A random subject keeps the run alive only while something on screen answers a touch;
        // otherwise a run with nothing else left would go on scheduling touches that never land.
        const bool subjectCanAct = randomUs != kNever && !randomTargets().empty();
        const bool nothingLeft = timerUs == kNever && eventUs == kNever && shotUs == kNever && !subjectCanAct;
        const bool waitOutside = options_.realTime && options_.keepWaiting && options_.keepWaiting();
        // With nothing left, a time limit still advances the clock to the limit and reports
        // TimeUp; without a limit the run reports Waiting.
        if (nothingLeft && !waitOutside) {
            if (limitUs != kNever) scheduler_.runUntilUs(limitUs);
            return limitUs != kNever ? Outcome::TimeUp : Outcome::Waiting;
        }
        const qint64 t = std::min(timerUs, inputUs);
        if (options_.realTime) {
            // Until the real clock reaches the next moment, serve what comes in from outside;
            // what it starts runs at the real moment it arrived.
            const qint64 target = std::min(t, limitUs);
            const qint64 realUs = realClock.nsecsElapsed() / 1000;
            if (target > realUs) {
                // The wait is capped at one 20 ms slice and rounded up by 1 ms so that a wait
                // under 1 ms still serves events: a target of 35000 µs with the clock at 10000 µs
                // serves for 21 ms.
                serveEvents(int(std::min(target - realUs, kServeSliceUs) / 1000) + 1);
                const qint64 arrivedUs = std::min(realClock.nsecsElapsed() / 1000, target);
                // Virtual time moves to when the real clock stopped, never past the target and
                // never backwards; the loop then looks again because served input may have changed
                // what is due.
                scheduler_.runUntilUs(std::max(arrivedUs, scheduler_.now()));
                continue;
            }
        }
        if (t > limitUs) {
            scheduler_.runUntilUs(limitUs);
            return Outcome::TimeUp;
        }
        // A timer at the same moment as input runs first, and the loop looks again before any
        // input is taken.
        if (timerUs <= inputUs) {
            // Run only the timers due at t; input at the same moment comes after them.
            scheduler_.runUntilUs(t);
            continue;
        }
        // Exactly one input is handled per round; at equal times a scripted event comes before a
        // screenshot, and a screenshot before a random touch.
        scheduler_.runUntilUs(t);
        if (eventUs == t) {
            deliver(events_[nextEvent++]);
        } else if (shotUs == t) {
            takeScreenshot(shots[nextShot++].second);
        } else {
            randomTouch();
            // The next random touch is timed from the moment this one happened.
            scheduleRandom();
        }
    }
}
