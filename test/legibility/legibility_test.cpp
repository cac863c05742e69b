// Every screen of every edition, at the window sizes stations use, checked for what makes it
// legible: text at 4.5:1 against what lies under it, shapes at 3:1 against what surrounds
// them, no text cut off by its control, no control laid over another unless the window's
// design puts it there. The walk reaches every step an edition can reach, demonstrations and
// practices included. A table of the worst case of every control of every step is printed.

#include "editionwalk.h"
#include "window/screenpainter.h"

#include <QMap>
#include <QTextStream>
#include <gtest/gtest.h>
#include <cstdio>

namespace legibility {
namespace {

// Steps whose screen is deliberately all one colour, and why.
const QMap<QString, QString>& oneColourSteps() {
    // The two shared reasons are built on every call, but the map below keeps only those of the
    // first call, since a function-local static is initialised once.
    const QString pause = QStringLiteral("a blank picture, the timed pause between two screens");
    const QString video = QStringLiteral("the video plays in its own player over the black window");
    // Keys are matched whole against the step of each screen the walk saw; a listed step's
    // one-colour finding is turned into a pass with this reason added to its note.
    static const QMap<QString, QString> steps = {
        // The demonstration station's pauses and videos.
        {QStringLiteral("BlackPicture"), pause}, {QStringLiteral("StartBlack"), pause}, {QStringLiteral("StartBlack2"), pause},
        {QStringLiteral("PsychOnlyBlack"), pause}, {QStringLiteral("PsychOnlyBlack2"), pause},
        {QStringLiteral("WebBlack1"), pause}, {QStringLiteral("WebBlack2"), pause}, {QStringLiteral("WebBlack3"), pause},
        {QStringLiteral("WebBlack4"), pause}, {QStringLiteral("TAPBlack"), pause}, {QStringLiteral("RTBlack"), pause},
        {QStringLiteral("TEBlack"), pause}, {QStringLiteral("RECBlack"), pause}, {QStringLiteral("STWBlack"), pause},
        {QStringLiteral("SOVMBlack"), pause}, {QStringLiteral("VDSBlack"), pause}, {QStringLiteral("VITBlack"), pause},
        {QStringLiteral("SATBlack"), pause}, {QStringLiteral("FASBlack"), pause}, {QStringLiteral("WMBlack"), pause},
        {QStringLiteral("StartVideo"), video}, {QStringLiteral("WebVideo"), video}, {QStringLiteral("TestVideo"), video},
        {QStringLiteral("PsychOnlyVideo"), video},
        // The short demonstrations end on a cleared screen while their closing pause plays.
        {QStringLiteral("SOVMdemo"), QStringLiteral("the short demonstration's closing pause (Wait1) on a cleared screen")},
        {QStringLiteral("WMemDemo"), QStringLiteral("the short demonstration's closing pause (Wait1) on a cleared screen")},
        // The effort check's blank interval between its two cards.
        {QStringLiteral("MALdemo"), QStringLiteral("the blank interval between the two cards")},
        {QStringLiteral("MALprac"), QStringLiteral("the blank interval between the two cards")},
        {QStringLiteral("MALtest1"), QStringLiteral("the blank interval between the two cards")},
        {QStringLiteral("MALtest2"), QStringLiteral("the blank interval between the two cards")},
        {QStringLiteral("MALtest3"), QStringLiteral("the blank interval between the two cards")},
        // The word list is heard, not seen: the screen is cleared while it is read.
        {QStringLiteral("REC1test1"), QStringLiteral("the word list is read aloud on a cleared screen")},
        {QStringLiteral("Rec1test2"), QStringLiteral("the word list is read aloud on a cleared screen")},
        // Gone after one millisecond, when the loading message has shown.
        {QStringLiteral("WelcomeScreen"), QStringLiteral("passes on after 1 ms, once its loading message has shown")},
    };
    return steps;
}

// Overlaps that a step's own placement makes, and why.
struct PlacedOver {
    // Matched with startsWith, so every step whose name begins with it is covered.
    const char* stepPrefix;
    // Must equal the whole pair string the overlap finding names, both controls and their order
    // included, joined by " / ".
    const char* controls;
    // Replaces the finding's note when the exemption applies.
    const char* why;
};
const PlacedOver kPlacedOver[] = {
    {"Exe", "Button1 / ImageHolder", "the maze's sign place (47 % to 57 % down) reaches into the Up arrow's (55 % to 65 %)"},
};

// One row per step, control and check: the worst finding seen for them over all window sizes, with
// the size it was seen at.
struct Row {
    QString step, control;
    Finding::Kind kind;
    double ratio = 1e9;
    QSize size;
    // A default QSize is empty, so the first finding for a row is always taken; ok starting true
    // lets a later failure count as worse.
    bool ok = true;
    QString note;
};

// Each size is a separate walk of the edition; the table keeps the worst result over the three.
const QList<QSize> kWindowSizes = {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)};

// The parameter is the name of the edition to load.
class Legibility : public ::testing::TestWithParam<const char*> {};

TEST_P(Legibility, EveryScreenIsLegibleAtEveryWindowSize) {
    installFontSubstitutes();
    const QString edition = QString::fromLatin1(GetParam());
    // Keys join step, control and check name with tabs; QMap keeps them sorted, so the printed
    // table runs in key order.
    QMap<QString, Row> table;  // by step, control and kind
    QStringList violations;
    QStringList walks;
    for (const QSize size : kWindowSizes) {
        // The source directory is a compile-time string literal joined to the battery path.
        const Walk walk = walkEdition(QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery"), edition, size);
        // A load problem ends the test at the first size it shows up at.
        ASSERT_TRUE(walk.problem.isEmpty()) << walk.problem.toStdString();
        walks << QStringLiteral("%1 at %2x%3: %4 steps reachable, %5 entered, %6 distinct screens looked at (%7 ms, %8 of them looking)\n")
                     .arg(edition)
                     .arg(size.width())
                     .arg(size.height())
                     .arg(walk.reachable.size())
                     .arg(walk.entered.size())
                     .arg(walk.screens.size())
                     .arg(walk.walkMs)
                     .arg(walk.inspectMs);
        QStringList missed;
        for (const QString& step : walk.reachable)
            if (!walk.entered.contains(step)) missed << step;
        // A reachable step not entered fails only this size's expectation; the other sizes are
        // still walked.
        EXPECT_TRUE(missed.isEmpty()) << "steps the walk did not reach at " << size.width() << "x" << size.height() << ": "
                                      << missed.join(QLatin1Char(' ')).toStdString();
        for (const SeenScreen& screen : walk.screens)
            for (Finding f : screen.findings) {
                // Example: a pause step rendered all black gets the note "all #000000: a blank
                // picture, the timed pause between two screens" and passes.
                if (f.kind == Finding::Blank && oneColourSteps().contains(screen.step)) {
                    f.ok = true;
                    f.note += QStringLiteral(": ") + oneColourSteps().value(screen.step);
                }
                // Only an overlap the screen check did not already excuse is cleared here, and its
                // note is replaced by the listed reason.
                for (const PlacedOver& p : kPlacedOver)
                    if (f.kind == Finding::Overlap && !f.ok && screen.step.startsWith(QLatin1String(p.stepPrefix)) &&
                        f.control == QLatin1String(p.controls)) {
                        f.ok = true;
                        f.note = QString::fromUtf8(p.why);
                    }
                const QString key = screen.step + QLatin1Char('\t') + f.control + QLatin1Char('\t') + QString::fromLatin1(kindName(f.kind));
                Row& row = table[key];
                row.step = screen.step;
                row.control = f.control;
                row.kind = f.kind;
                // A failure is worse than a pass; with the same verdict the lower ratio is worse.
                // Example: text passing at 5.10 at 1024x768 then 4.80 at 1280x800 keeps 4.80 and
                // 1280x800; a fail at 1920x1080 then replaces it whatever its ratio.
                const bool worse = (!f.ok && row.ok) || (f.ok == row.ok && f.ratio < row.ratio);
                if (worse || row.size.isEmpty()) {
                    row.ratio = f.ratio;
                    row.size = size;
                    row.ok = f.ok;
                    row.note = f.note;
                }
                // Every failing finding adds a line, so a failure seen on many screens repeats
                // until duplicates are removed below.
                if (!f.ok)
                    violations << QStringLiteral("%1 %2x%3 %4 %5 %6 %7: %8")
                                      .arg(edition)
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(screen.step, f.control, QString::fromLatin1(kindName(f.kind)))
                                      .arg(f.ratio, 0, 'f', 2)
                                      .arg(f.note);
            }
    }
    QString out;
    QTextStream s(&out);
    for (const QString& line : walks) s << line;
    // Negative field widths pad on the right and leave columns left-aligned; the ratio's width 6
    // right-aligns it.
    s << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
             .arg(QStringLiteral("edition"), -21)
             .arg(QStringLiteral("step"), -22)
             .arg(QStringLiteral("control"), -26)
             .arg(QStringLiteral("check"), -10)
             .arg(QStringLiteral("ratio"), 6)
             .arg(QStringLiteral("worst at"), -10)
             .arg(QStringLiteral("verdict"), -7)
             .arg(QStringLiteral("measured"));
    // Only text and shape findings carry a measured ratio; clipped and overlap findings hold 0 and
    // one-colour findings 1, so they print a dash.
    for (const Row& row : table)
        s << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                 .arg(edition, -21)
                 .arg(row.step, -22)
                 .arg(row.control, -26)
                 .arg(QString::fromLatin1(kindName(row.kind)), -10)
                 .arg(row.kind == Finding::Text || row.kind == Finding::Shape ? QString::number(row.ratio, 'f', 2) : QStringLiteral("-"), 6)
                 .arg(QStringLiteral("%1x%2").arg(row.size.width()).arg(row.size.height()), -10)
                 .arg(row.ok ? QStringLiteral("ok") : QStringLiteral("FAIL"), -7)
                 .arg(row.note);
    // The walks and the table are printed whether or not the test passes, before the violations
    // are checked.
    std::fputs(out.toLocal8Bit().constData(), stdout);
    // Identical lines, same size, step, control, check, ratio and note, count once.
    violations.removeDuplicates();
    EXPECT_TRUE(violations.isEmpty()) << violations.size() << " violations:\n" << violations.join(QLatin1Char('\n')).toStdString();
}

// Each edition becomes its own test, named after its parameter string.
INSTANTIATE_TEST_SUITE_P(Editions, Legibility,
                         ::testing::Values("TControlFormBase", "TControlFormCore", "TControlFormStal", "TControlFormDemo",
                                           "TControlFormDemoOnly"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace legibility
