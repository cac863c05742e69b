// The demonstration station's tour as a subject sees it: the navigation step and the videos
// before the tour show on black, the pauses between the demonstrations are blank black
// pictures, and every title screen and demonstration is drawn on the test window's own
// button-face colour, where the battery's black targets, captions and clock can be seen.

#include "support/hostfixture.h"

#include "engine/color.h"

namespace {

class DemonstrationTour : public HostTest {};

TEST_F(DemonstrationTour, TitlesAndDemonstrationsAreOnTheWindowColourAndOnlyThePausesAreBlack) {
    loadBatteryFolder(stationBattery(), QStringLiteral("TControlFormDemoOnly"));
    dialogs().queue({QStringLiteral("TQuorvatOnlyForm"), 1, MessageAnswer::Cancel, {}});
    start(form().WelcomeScreen());
    QMap<QString, Color> colourOf;  // each step's window colour, a second into it
    QString last;
    qint64 enteredAt = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString step = host().currentFrame() ? host().currentFrame()->Name() : QString();
            if (step != last) last = step, enteredAt = clock().nowMs();
            else if (clock().nowMs() - enteredAt >= 1000 && !colourOf.contains(step)) colourOf[step] = screen().background;
            return step == QLatin1String("BlackPicture");
        },
        900000));
    for (const char* step : {"TAPtitle", "TAP1ShortDemo", "RTtitle", "RTdemo", "TEdemo", "REC1Demo", "STWdemo", "SOVMdemo",
                             "VDSdemo", "VIT1demo", "SAT2demo", "FASDemo", "WMemDemo", "ExeTitle", "ExeDemo"}) {
        ASSERT_TRUE(colourOf.contains(QString::fromLatin1(step))) << step;
        EXPECT_EQ(colourOf[QString::fromLatin1(step)], colors::BtnFace) << step;
    }
    for (const char* step : {"PsychOnlyBlack", "PsychOnlyVideo", "TAPBlack", "RTBlack", "WMBlack"})
        EXPECT_EQ(colourOf.value(QString::fromLatin1(step)), colors::Black) << step;
}

}  // namespace
