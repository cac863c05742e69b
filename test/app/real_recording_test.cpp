// The station program in its real window records a spoken answer through the sound server's
// default input (the null audio device's sine source under ./do test): the WAV file it
// leaves is as long as the step's recording time, within one device buffer.

#include "support/testdisplay.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

// One fluency-style recording of 3 s, then a closing screen.
const char* kBattery = R"(edition: TestRecording
Tag: 1
components:
  - name: WelcomeScreen
    class: TQPlainRecording
    Caption: Say some words
    RecordingFile: RecS.wav
    RecordingTime: 3000
    NextFrame: Done
  - name: Done
    class: TQInfo
    Caption: Done
    ButtonVisible: false
)";

class RealWindowRecording : public OnTestDisplay {};

TEST_F(RealWindowRecording, RecordsAsLongAsTheRecordingTime) {
    if (qEnvironmentVariable("PULSE_SERVER").isEmpty()) GTEST_SKIP() << "no sound server (./do test starts a null one)";
    QTemporaryDir work;
    const QString battery = work.filePath(QStringLiteral("battery")), data = work.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(battery + QStringLiteral("/Sounds")) && QDir().mkpath(data));
    QFile yaml(battery + QStringLiteral("/battery.yaml"));
    ASSERT_TRUE(yaml.open(QIODevice::WriteOnly));
    yaml.write(kBattery);
    yaml.close();
    writeSilentWav(battery + QStringLiteral("/Sounds/Empty.wav"), 200);

    QProcess p;
    p.setProcessEnvironment(onTheDisplay());
    p.start(kStationProgram,
            {QStringLiteral("--battery"), battery, QStringLiteral("--data-dir"), data, QStringLiteral("--run-for"), QStringLiteral("6")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << errors.toStdString();
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(data + QStringLiteral("/RecS.wav")).constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << "no recording; errors:\n" << errors.toStdString();
    sf_close(f);
    const double ms = 1000.0 * double(info.frames) / info.samplerate;
    EXPECT_NEAR(ms, 3000, 100) << "recorded " << ms << " ms";
}

}  // namespace
