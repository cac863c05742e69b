/*
 * Implements the HostTest fixture: a HeadlessRun whose data and battery folders are temporary
 * directories, with fake media and a virtual scheduler, so steps run without real time or sound.
 * The constructor hooks the session log and the results into logTexts_ and results_, which watch,
 * takeLog, framesEntered and resultsOf later read back. A battery is built either in code through
 * form() or from YAML through BatteryLoader; in both cases the form is handed to the host before
 * steps start. Time passes only through clock().advance, so waitUntil and watch step virtual time
 * while checking their conditions.
 */
#include "hostfixture.h"

#include "battery/loader.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"
#include "results/demokey.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <vector>

HostTest::HostTest() {
    HeadlessRun::Options o;
    o.dataDir = data_.path();
    // Supervised sessions in step and host tests are encoded for the demonstration key.
    o.resultsPublicKey = DemonstrationPublicKeyText;
    batteryDir_ = battery_.path();
    const QString dataDir = data_.path();
    // The battery folder can change (loadBatteryFolder), so names are resolved against the current one.
    o.resolveFile = [this, dataDir](const QString& name) { return FileResolver(dataDir, batteryDir_).resolve(name); };
    o.newFilePath = [this, dataDir](const QString& name) { return FileResolver(dataDir, batteryDir_).pathForNewFile(name); };
    run_ = std::make_unique<HeadlessRun>(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
    // section(tab, 1) drops the first tab-separated field and keeps everything after it, so a line
    // "t\tGo on" is stored as "Go on".
    host().sessionLog().onLine = [this](const QString& line) { logTexts_ << line.section(QLatin1Char('\t'), 1); };
    host().onResult = [this](const QString& line) { results_ << line; };
}

HostTest::~HostTest() {
    // Steps hold the host; the battery goes first.
    form_.reset();
}

// The form is built on first use, so `tag` only counts on that first call; later calls return the
// same form whatever tag they pass. add<T> parents components to it, so Qt destroys them with the
// form.
ControlForm& HostTest::form(int tag) {
    if (!form_) {
        form_ = std::make_unique<ControlForm>(QStringLiteral("TestBattery"));
        form_->setProperty("Tag", tag);
        host().setControlForm(form_.get());
    }
    return *form_;
}

namespace {
// EXPECT_TRUE records a failed open as a test failure without returning; the write to the unopened
// file then writes nothing.
void writeText(const QString& path, const QString& text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}
}  // namespace

// On a load error the test is marked failed, but a blank form of the same edition stands in, so
// the returned reference stays valid and the test can go on.
ControlForm& HostTest::loadBattery(const QString& yaml, const QString& edition) {
    writeText(QDir(battery_.path()).filePath(QStringLiteral("battery.yaml")), yaml);
    LoadError error;
    form_ = BatteryLoader(batteryClasses()).load(battery_.path(), edition, error);
    EXPECT_TRUE(form_) << error.toString().toStdString();
    if (!form_) form_ = std::make_unique<ControlForm>(edition);
    host().setControlForm(form_.get());
    return *form_;
}

QString HostTest::batteryError(const QString& yaml, const QString& edition) {
    writeText(QDir(battery_.path()).filePath(QStringLiteral("battery.yaml")), yaml);
    LoadError error;
    // The loaded form is only checked and then discarded; form_ and the host's form stay as they
    // were.
    if (BatteryLoader(batteryClasses()).load(battery_.path(), edition, error)) return QString();
    return error.toString();
}

ControlForm& HostTest::loadBatteryFolder(const QString& folder, const QString& edition) {
    LoadError error;
    form_ = BatteryLoader(batteryClasses()).load(folder, edition, error);
    EXPECT_TRUE(form_) << error.toString().toStdString();
    if (!form_) form_ = std::make_unique<ControlForm>(edition);
    // Nothing is written here, unlike loadBattery; switching batteryDir_ makes the resolver
    // lambdas look in `folder` from now on.
    batteryDir_ = folder;
    host().setControlForm(form_.get());
    return *form_;
}

// The condition is checked before each 10 ms step, so one that already holds takes no virtual
// time; the default limit of 600000 ms allows at most 60000 steps.
bool HostTest::waitUntil(const std::function<bool()>& condition, qint64 limitMs) {
    const qint64 end = clock().nowMs() + limitMs;
    while (!condition()) {
        if (clock().nowMs() >= end) return false;
        clock().advance(10);
    }
    return true;
}

QStringList HostTest::watch(qint64 ms, const std::function<QStringList()>& state, const QString& logFilter,
                           const std::function<bool()>& until) {
    QStringList out;
    const QRegularExpression filter(logFilter);
    QStringList before = state ? state() : QStringList();
    qsizetype logSeen = logTexts_.size();
    const qint64 begin = clock().nowMs(), end = begin + ms;
    // Each pass advances 1 ms and stamps its lines with the time since `begin`, so the earliest
    // stamp is "1 ". State is compared as sets: if it reports {"A"} and then {"B"} after the third
    // millisecond, the output gets "3 +B" and "3 -A".
    while (clock().nowMs() < end) {
        clock().advance(1);
        const QString at = QString::number(clock().nowMs() - begin) + QLatin1Char(' ');
        if (!logFilter.isEmpty())
            for (; logSeen < logTexts_.size(); ++logSeen)
                if (filter.match(logTexts_.at(logSeen)).hasMatch()) out << at + logTexts_.at(logSeen);
        // logSeen moves to the end even without a filter, so each log line is looked at in only
        // one pass.
        logSeen = logTexts_.size();
        const QStringList now = state ? state() : QStringList();
        for (const QString& fact : now)
            if (!before.contains(fact)) out << at + QLatin1Char('+') + fact;
        for (const QString& fact : before)
            if (!now.contains(fact)) out << at + QLatin1Char('-') + fact;
        before = now;
        if (until && until()) break;
    }
    return out;
}

// A results line is section, key, then a value that is everything after the second tab:
// "Scores\tA\t3\t4" gives "A=3\t4".
QStringList HostTest::resultsOf(const QString& section) const {
    QStringList out;
    for (const QString& line : results_)
        if (line.section(QLatin1Char('\t'), 0, 0) == section)
            out << line.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('=') + line.section(QLatin1Char('\t'), 2);
    return out;
}

void HostTest::writeNarrations(std::initializer_list<int> lengthsMs) {
    int n = 0;
    // Files are numbered from 1 in list order: {500, 1200} writes n1.wav of 500 ms and n2.wav of
    // 1200 ms.
    for (int ms : lengthsMs) writeSilentWav(dataPath(QStringLiteral("n%1.wav").arg(++n)), ms);
}

void HostTest::expectStopEndsTheDemonstration(TQFrameBase* demonstration) {
    ASSERT_TRUE(waitUntil([this] { return screen().sprite.IsShown(); })) << "the hand never came";
    demonstration->Stop();
    // The log size right after Stop is the baseline; a full minute of virtual time must add no
    // line at all.
    const qsizetype lines = logTexts_.size();
    advance(60000);
    EXPECT_FALSE(screen().sprite.IsShown());
    EXPECT_EQ(logTexts_.size(), lines) << "the demonstration went on after Stop";
}

void HostTest::start(TQFrameBase* frame) {
    host().StartFrame(frame);
    clock().runPosted();
}

void HostTest::touch(QPoint p) {
    host().pointerDown(p);
    clock().advance(50);
    host().pointerUp(p);
    // Running posted work after the release lets everything the touch caused happen before the
    // test looks.
    clock().runPosted();
}

void HostTest::pressContinue() {
    auto offered = [this] {
        // buttons[1] is the slot the flow-control screen uses; it is touched at its centre only
        // once it is visible, enabled and captioned CONTINUE.
        const ButtonItem& b = screen().buttons[1];
        return b.visible && b.enabled && b.caption == QStringLiteral("CONTINUE");
    };
    ASSERT_TRUE(waitUntil(offered)) << "no repeat-or-continue screen";
    touch(screen().buttons[1].bounds.center());
}

void HostTest::startSessionAt(const QString& name) {
    openSession(QStringLiteral("S7"));
    // form() returns the loaded battery because loading set form_; qobject_cast gives null if the
    // component is not a TQFrameBase.
    start(qobject_cast<TQFrameBase*>(form().component(name)));
}

QStringList HostTest::takeLog() {
    // taken_ marks how far earlier calls have read; everything after it is returned and then
    // marked as read.
    const QStringList out = logTexts_.mid(taken_);
    taken_ = logTexts_.size();
    return out;
}

void HostTest::openSession(const QString& subject, const QString& version) {
    ScriptedDialogs::Answer session;
    session.formClass = QStringLiteral("TIniForm");
    session.result = modal::Ok;
    session.fields = {{QStringLiteral("edSubject"), subject}, {QStringLiteral("lbVersion"), version}};
    // The answer is queued before StartSession so it is waiting when the TIniForm session window
    // opens; it fills edSubject and lbVersion and closes the window with Ok.
    dialogs().queue(session);
    ASSERT_TRUE(host().StartSession());
}

QStringList HostTest::framesEntered() const {
    QStringList out;
    for (const QString& line : logTexts_)
        if (line.startsWith(QStringLiteral("Go to frame: \""))) out << line.mid(14, line.size() - 16);
    return out;
}

void writeSilentWav(const QString& path, int ms, int rate) {
    // The sample count is rate * ms / 1000 in 64 bits: 1000 ms at 22050 Hz gives 22050 zero
    // samples.
    const std::vector<qint16> samples(size_t(qint64(rate) * ms / 1000), 0);
    QString error;
    ASSERT_TRUE(writeWav16(path, rate, 1, samples.data(), qint64(samples.size()), error)) << error.toStdString();
}

MulBase::Services plainServices(Scheduler& scheduler, Media& media, Dialogs& dialogs, Platform& platform) {
    MulBase::Services s;
    s.scheduler = &scheduler;
    s.media = &media;
    s.dialogs = &dialogs;
    s.platform = &platform;
    // Both file seams return the name unchanged, so no folder is searched and new files are
    // written exactly where they are named.
    s.resolveFile = [](const QString& name) { return name; };
    s.newFilePath = [](const QString& name) { return name; };
    return s;
}
