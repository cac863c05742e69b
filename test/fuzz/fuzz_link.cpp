// Fuzzes the station's control link with what a client sends: each input goes over a real
// loopback connection to one link that serves a running battery, either as it is or after
// the right answer to the challenge. A client that has not answered right must be obeyed in
// nothing; whatever comes, the link must not crash and must serve the next client.

#include "fuzzrun.h"

#include "controllink/controlserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QtEndian>
#include <climits>

namespace {

constexpr const char* kSecret = "Kx7#pQ2w";

// A station that stays up for the whole fuzzing run: the control battery on the headless
// host, started at its welcome screen, and its link on a free loopback port.
struct Station {
    Station() {
        const QString battery = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/control");
        LoadError error;
        form = BatteryLoader(batteryClasses()).load(battery, BatteryLoader::defaultEdition(battery, error), error);
        if (!form) std::abort();
        HeadlessRun::Options o;
        o.dataDir = scratchFolder("data");
        o.resolveFile = [](const QString& name) { return name; };
        o.newFilePath = [dir = o.dataDir](const QString& name) { return QDir(dir).filePath(name); };
        run = std::make_unique<HeadlessRun>(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
        run->host().setControlForm(form.get());
        run->host().windowShown();
        ControlServer::Settings s;
        s.address = QHostAddress::LocalHost;
        s.port = 0;
        s.secret = kSecret;
        // Every input comes from one address and is to be heard.
        s.failuresBeforeSlowing = INT_MAX;
        s.answerTimeoutMs = 200;
        link = std::make_unique<ControlServer>(run->host(), s, [](const QString&) {
            return ErrorOr<QString>::failure(QStringLiteral("no package in the fuzzer"));
        });
        QString problem;
        if (!link->listen(problem)) std::abort();
    }
    std::unique_ptr<ControlForm> form;
    std::unique_ptr<HeadlessRun> run;
    std::unique_ptr<ControlServer> link;
};

bool pumpUntil(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    return 0;
}

// The first byte chooses: bit 0, answer right before the rest; bit 1, close politely (or
// vanish). The rest is sent as it is, in two pieces split where the second byte says.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Station station;
    if (size < 2) return 0;
    const bool answers = data[0] & 1;
    const bool polite = data[0] & 2;
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const qsizetype split = rest.isEmpty() ? 0 : data[1] % (rest.size() + 1);
    MulBase& host = station.run->host();
    RecordingPlatform& platform = station.run->platform();
    host.setControlMode(0);
    platform.requests.clear();

    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QStringLiteral("127.0.0.1"), station.link->serverPort());
    if (!pumpUntil([&] { return received.size() >= 5 || client.state() == QAbstractSocket::UnconnectedState; }, 2000))
        std::abort();  // an idle link must always challenge a new client
    if (answers) {
        const quint32 r = qFromLittleEndian<quint32>(received.constData() + 1);
        client.write(controlwire::answerMessage(kSecret, r));
        if (!pumpUntil([&] { return received.size() >= 6; }, 2000)) std::abort();  // the right answer is accepted
    }
    client.write(rest.left(split));
    client.flush();
    pumpUntil([] { return false; }, 2);
    client.write(rest.mid(split));
    client.flush();
    pumpUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 20);
    if (polite) client.disconnectFromHost();
    else client.abort();
    if (!pumpUntil([&] { return !station.link->hasClient(); }, 2000)) std::abort();  // the link is free again
    // Without the right answer nothing is obeyed.
    if (!answers && (host.GetControlMode() != 0 || !platform.requests.isEmpty() || station.link->IsControlAuthenticated()))
        std::abort();
    return 0;
}
