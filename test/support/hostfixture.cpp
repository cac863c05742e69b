#include "hostfixture.h"

#include "battery/loader.h"
#include "host/fakemedia.h"
#include "host/fileresolver.h"

#include <QDir>
#include <QFile>
#include <vector>

HostTest::HostTest() {
    HeadlessRun::Options o;
    o.dataDir = data_.path();
    batteryDir_ = battery_.path();
    const QString dataDir = data_.path();
    // The battery folder can change (loadBatteryFolder), so names are resolved against the current one.
    o.resolveFile = [this, dataDir](const QString& name) { return FileResolver(dataDir, batteryDir_).resolve(name); };
    o.newFilePath = [this, dataDir](const QString& name) { return FileResolver(dataDir, batteryDir_).pathForNewFile(name); };
    run_ = std::make_unique<HeadlessRun>(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
    host().sessionLog().onLine = [this](const QString& line) { logTexts_ << line.section(QLatin1Char('\t'), 1); };
    host().onResult = [this](const QString& line) { results_ << line; };
}

HostTest::~HostTest() {
    // Steps hold the host; the battery goes first.
    form_.reset();
}

ControlForm& HostTest::form(int tag) {
    if (!form_) {
        form_ = std::make_unique<ControlForm>(QStringLiteral("TestBattery"));
        form_->setProperty("Tag", tag);
        host().setControlForm(form_.get());
    }
    return *form_;
}

namespace {
void writeText(const QString& path, const QString& text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}
}  // namespace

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
    if (BatteryLoader(batteryClasses()).load(battery_.path(), edition, error)) return QString();
    return error.toString();
}

ControlForm& HostTest::loadBatteryFolder(const QString& folder, const QString& edition) {
    LoadError error;
    form_ = BatteryLoader(batteryClasses()).load(folder, edition, error);
    EXPECT_TRUE(form_) << error.toString().toStdString();
    if (!form_) form_ = std::make_unique<ControlForm>(edition);
    batteryDir_ = folder;
    host().setControlForm(form_.get());
    return *form_;
}

bool HostTest::waitUntil(const std::function<bool()>& condition, qint64 limitMs) {
    const qint64 end = clock().nowMs() + limitMs;
    while (!condition()) {
        if (clock().nowMs() >= end) return false;
        clock().advance(10);
    }
    return true;
}

void HostTest::start(TQFrameBase* frame) {
    host().StartFrame(frame);
    clock().runPosted();
}

void HostTest::touch(QPoint p) {
    host().pointerDown(p);
    clock().advance(50);
    host().pointerUp(p);
    clock().runPosted();
}

QStringList HostTest::resultsOf(const QString& section) const {
    QStringList out;
    for (const QString& line : results_)
        if (line.section(QLatin1Char('\t'), 0, 0) == section)
            out << line.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('=') + line.section(QLatin1Char('\t'), 2);
    return out;
}

void HostTest::pressContinue() {
    auto offered = [this] {
        const ButtonItem& b = screen().buttons[1];
        return b.visible && b.enabled && b.caption == QStringLiteral("CONTINUE");
    };
    ASSERT_TRUE(waitUntil(offered)) << "no repeat-or-continue screen";
    touch(screen().buttons[1].bounds.center());
}

QStringList HostTest::framesEntered() const {
    QStringList out;
    for (const QString& line : logTexts_)
        if (line.startsWith(QStringLiteral("Go to frame: "))) out << line.mid(14, line.size() - 16);
    return out;
}

void HostTest::startSessionAt(const QString& name) {
    ScriptedDialogs::Answer session;
    session.formClass = QStringLiteral("TIniForm");
    session.result = modal::Ok;
    session.fields = {{QStringLiteral("edSubject"), QStringLiteral("S7")}, {QStringLiteral("lbVersion"), QStringLiteral("1")}};
    dialogs().queue(session);
    ASSERT_TRUE(host().StartSession());
    start(qobject_cast<TQFrameBase*>(form().component(name)));
}

QStringList HostTest::takeLog() {
    const QStringList out = logTexts_.mid(taken_);
    taken_ = logTexts_.size();
    return out;
}

void writeSilentWav(const QString& path, int ms, int rate) {
    const std::vector<qint16> samples(size_t(qint64(rate) * ms / 1000), 0);
    QString error;
    ASSERT_TRUE(writeWav16(path, rate, 1, samples.data(), qint64(samples.size()), error)) << error.toStdString();
}
