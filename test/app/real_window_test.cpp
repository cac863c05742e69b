// The real window under an X server shows the same pixels as a headless run of the same
// battery at the same moment: both draw the one screen model with the same code.

#include "support/testdisplay.h"
#include "support/hostfixture.h"
#include "support/programrun.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

int run(const QStringList& args, const QProcessEnvironment& env, QString& errors) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kStationProgram, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        errors = QStringLiteral("did not finish");
        return -1;
    }
    errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

class RealWindow : public OnTestDisplay {};

TEST_F(RealWindow, FullScreenWindowShowsWhatTheHeadlessRunDescribes) {
    QTemporaryDir work;
    const QString battery = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/tour");
    const QString real = work.filePath(QStringLiteral("real.png")), modelled = work.filePath(QStringLiteral("headless.png"));

    QProcessEnvironment env = onTheDisplay();
    QString errors;
    // The first screen waits 5 s for its button: 2.5 s in, both runs show it at rest.
    ASSERT_EQ(run({QStringLiteral("--battery"), battery, QStringLiteral("--data-dir"), work.path(), QStringLiteral("--screenshot"),
                   QStringLiteral("2500:") + real, QStringLiteral("--run-for"), QStringLiteral("3")},
                  env, errors),
              0)
        << errors.toStdString();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QImage screen(real);
    ASSERT_FALSE(screen.isNull()) << errors.toStdString();
    ASSERT_EQ(run({QStringLiteral("--headless"), QStringLiteral("--battery"), battery, QStringLiteral("--data-dir"), work.path(),
                   QStringLiteral("--size"), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()),
                   QStringLiteral("--screenshot"), QStringLiteral("2500:") + modelled, QStringLiteral("--run-for"), QStringLiteral("3")},
                  env, errors),
              0)
        << errors.toStdString();
    const QImage model = QImage(modelled).convertToFormat(QImage::Format_RGB32);
    const QImage shown = screen.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), model.size());
    qint64 differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != model.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "the window covers the screen and draws the model: " << differing << " pixels differ";
    // And it is the screen the run describes: the continue button's face is where it was placed.
    EXPECT_EQ(QColor(shown.pixel(409 + 100, 537 + 5)), QColor(240, 240, 240));
}

}  // namespace

namespace {

// How many pixels of `image` are within `tolerance` of `colour` in each channel.
qint64 pixelsLike(const QImage& image, QColor colour, int tolerance) {
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

TEST_F(RealWindow, TheDemonstrationStationsDialogIsDrawnOverTheFullScreenWindow) {
    // Under the X server's kiosk window manager, a dialog over the full-screen window once
    // traded the focus with it for ever and was never drawn.
    QTemporaryDir work;
    const QString station = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery");
    const QString shot = work.filePath(QStringLiteral("dialog.png"));
    const QProcessEnvironment env = onTheDisplay();
    QString errors;
    ASSERT_EQ(run({QStringLiteral("--battery"), station, QStringLiteral("--data-dir"), work.path(), QStringLiteral("--screenshot"),
                   QStringLiteral("2500:") + shot, QStringLiteral("--run-for"), QStringLiteral("3")},
                  env, errors),
              0)
        << errors.toStdString();
    const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull()) << errors.toStdString();
    // The dialog's background picture and its demonstration picture are on the screen.
    const QImage background(station + QStringLiteral("/Pictures/DialogBackground.jpg"));
    const QImage demonstration(station + QStringLiteral("/Pictures/DemoButton.jpg"));
    ASSERT_FALSE(background.isNull());
    ASSERT_FALSE(demonstration.isNull());
    EXPECT_GT(pixelsLike(screen, background.pixel(5, 5), 8), background.width() * background.height() / 2);
    EXPECT_GT(pixelsLike(screen, demonstration.pixel(5, 5), 8), demonstration.width() * demonstration.height() / 2);
}

}  // namespace
