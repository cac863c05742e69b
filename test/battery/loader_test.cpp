// Loading battery editions: inheritance, property kinds, references, the published order of
// rectangles, every authoring error with its file and line, and broken files that must give
// errors, never crashes.

#include "battery/loader.h"
#include "engine/infoscreens.h"
#include "engine/wincontrol.h"
#include "support/hostfixture.h"
#include "support/sanitizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A throwaway battery folder for one test: files go into a QTemporaryDir that is deleted with the
// object, so no test ever sees another test's files.
class BatteryFolder {
public:
    // Writes the text as UTF-8 and first makes any subfolder in the name, because part names such
    // as base/one.yaml point below the folder. A failed open ends only this helper, not the
    // calling test, since gtest's fatal assertions return only from the function they are in.
    void write(const QString& name, const QString& text) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // Bytes as they are, valid UTF-8 or not.
    void writeBytes(const QString& name, const QByteArray& bytes) {
        // No subfolder is made here, so the name must sit at the top of the folder, as
        // battery.yaml does in every call.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A new BatteryLoader reads the folder as it stands at each call, so a second load sees files
    // written after the first. The edition is picked by the name in its edition key, not by the
    // file name.
    std::unique_ptr<ControlForm> load(const QString& edition, LoadError& error) {
        return BatteryLoader(batteryClasses()).load(dir.path(), edition, error);
    }
    // The full path that a LoadError is expected to carry in its file field.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Public so tests can hand its path straight to BatteryLoader::defaultEdition.
    QTemporaryDir dir;
};

// The base edition has three components, and WelcomeScreen refers to the other two by name. It has
// values in each form the loader must take: whole number, colour name, hexadecimal colour,
// boolean, list with an empty entry, nested map, and a font given as a map.
const char* kBase = R"(edition: TControlFormBase
Tag: 0
components:
  - name: Loading
    class: TQFlash
    Caption: Loading Please Wait
    Timeout: 100
    Font: {Name: MS Sans Serif, Height: 19, Color: clRed, Bold: true}
  - name: Done
    class: TQFinish
  - name: WelcomeScreen
    class: TQInfo
    Caption: Psychometric Test Battery
    Intro: Loading
    NextFrame: Done
    InfoText: [one, "", three]
    ButtonPosition: {Height: 3, Top: 85}
    ButtonFontColor1: 0x00FF0000
    Farewel: Loading
)";

// Builds on kBase. The WelcomeScreen entry marked inherited changes only Timeout and NextFrame on
// the base's component, and Nav is a new component that the changed NextFrame now points to.
const char* kDerived = R"(edition: TControlFormDemo
inherits: TControlFormBase
Tag: 1
components:
  - name: WelcomeScreen
    inherited: true
    Timeout: 1
    NextFrame: Nav
  - name: Nav
    class: TQWinControl
    NextWindow: inPsychOnly
    Background: clWhite
    ShowExitPage: true
)";

TEST(BatteryLoader, BuildsTheBaseThenAppliesDerivedChanges) {
    BatteryFolder b;
    b.write(QStringLiteral("base.yaml"), QString::fromUtf8(kBase));
    b.write(QStringLiteral("demo.yaml"), QString::fromUtf8(kDerived));
    // A YAML file with no edition key lies beside the editions and is expected to be passed over,
    // not refused.
    b.write(QStringLiteral("narration.yaml"), QStringLiteral("files: {}\n"));  // not an edition
    LoadError error;
    auto form = b.load(QStringLiteral("TControlFormDemo"), error);
    ASSERT_TRUE(form) << error.toString().toStdString();
    EXPECT_EQ(form->tag(), 1);
    auto* welcome = qobject_cast<TQInfo*>(form->WelcomeScreen());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->property("Timeout").toInt(), 1);
    // References cross files: Nav exists only in demo.yaml, while WelcomeScreen comes from
    // base.yaml.
    EXPECT_EQ(welcome->nextFrame(), form->component(QStringLiteral("Nav")));
    // The derived file leaves Intro alone, so it keeps the base's reference to Loading.
    EXPECT_EQ(welcome->intro(), form->component(QStringLiteral("Loading")));
    EXPECT_EQ(welcome->farewell(), welcome->intro());  // the second name of Farewell
    // The empty middle entry is kept, so the list has three lines, not two.
    EXPECT_EQ(welcome->property("InfoText").toStringList(), QStringList({"one", "", "three"}));
    // Top 85 plus Height 3 gives a bottom of 88. Left 40 and right 60 are not given in any file,
    // so they are the component's own.
    EXPECT_EQ(welcome->buttonPosition()->rect(), (PercentRect{40, 85, 60, 88}));  // Top applied before Height
    EXPECT_EQ(welcome->property("ButtonFontColor1").value<Color>(), colors::Blue);
    EXPECT_EQ(welcome->property("ButtonCaption").toString(), QStringLiteral("Continue"));  // constructor default
    auto* flash = qobject_cast<TQFlash*>(form->component(QStringLiteral("Loading")));
    // The whole font map comes back as one Font value. Only the keys in kBase are checked.
    const Font font = flash->property("Font").value<Font>();
    EXPECT_EQ(font.height, 19);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.color, colors::Red);
    auto* nav = qobject_cast<TQWinControl*>(form->component(QStringLiteral("Nav")));
    EXPECT_EQ(nav->nextWindow(), TQWinControl::inPsychOnly);
    EXPECT_EQ(nav->property("Background").value<Color>(), colors::White);

    // The base edition alone is untouched by the derived file.
    auto base = b.load(QStringLiteral("TControlFormBase"), error);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->WelcomeScreen()->property("Timeout").toInt(), -1);
    EXPECT_EQ(base->component(QStringLiteral("Nav")), nullptr);
}

TEST(BatteryLoader, DefaultEditionIsTheOneNothingInheritsFrom) {
    BatteryFolder b;
    b.write(QStringLiteral("base.yaml"), QString::fromUtf8(kBase));
    LoadError error;
    // With one edition in the folder, it is the default.
    EXPECT_EQ(BatteryLoader::defaultEdition(b.dir.path(), error), QStringLiteral("TControlFormBase"));
    b.write(QStringLiteral("demo.yaml"), QString::fromUtf8(kDerived));
    // Demo inherits from Base, so Demo is now the only edition nothing inherits from.
    EXPECT_EQ(BatteryLoader::defaultEdition(b.dir.path(), error), QStringLiteral("TControlFormDemo"));
    b.write(QStringLiteral("other.yaml"), QStringLiteral("edition: TControlFormCore\ninherits: TControlFormBase\n"));
    // Core also inherits from Base, which leaves Demo and Core as two editions nothing inherits
    // from. No default is returned, and the message sends the user to --edition.
    EXPECT_EQ(BatteryLoader::defaultEdition(b.dir.path(), error), QString());
    EXPECT_TRUE(error.message.contains(QStringLiteral("--edition")));
    b.write(QStringLiteral("only.yaml"), QStringLiteral("edition: TControlFormDemoOnly\ninherits: TControlFormDemo\n"));
    // Core and DemoOnly are now both unused as bases, yet DemoOnly is expected; it ends the longer
    // chain Base, Demo, DemoOnly. The error left from the last call is not reset or checked here.
    EXPECT_EQ(BatteryLoader::defaultEdition(b.dir.path(), error), QStringLiteral("TControlFormDemoOnly"));
}

// One refused file. what names the case in test output, and yaml is written byte for byte. line is
// the 1-based line the error must name, and message is a piece of text the message must contain.
struct ErrorCase {
    const char* what;
    const char* yaml;
    int line;
    const char* message;
};

// gtest prints parameters through this, so a failing case shows its name instead of its raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// Each INSTANTIATE_TEST_SUITE_P for this suite runs the single test body below over its own list
// of cases.
class AuthoringErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AuthoringErrors, StopTheLoadWithFileLineAndMessage) {
    const ErrorCase& c = GetParam();
    BatteryFolder b;
    // writeBytes keeps the invalid UTF-8 cases intact, which a trip through QString would alter.
    b.writeBytes(QStringLiteral("battery.yaml"), QByteArray(c.yaml));
    LoadError error;
    auto form = b.load(QStringLiteral("TestBattery"), error);
    EXPECT_FALSE(form);
    // The error must name the file by the full path in the temporary folder.
    EXPECT_EQ(error.file, b.path(QStringLiteral("battery.yaml")));
    EXPECT_EQ(error.line, c.line) << error.toString().toStdString();
    // The check is contains, not equality, so each case pins only the key part of the wording. The
    // broken-YAML cases give no text and so pin only the file and line.
    EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.message))) << error.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthoringErrors,
    ::testing::Values(
        ErrorCase{"unknown class", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQNothing\n", 4, "unknown class TQNothing"},
        ErrorCase{"unknown property", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    Colour: clRed\n", 5,
                  "TQInfo has no property Colour"},
        ErrorCase{"not a number", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    Timeout: soon\n", 5,
                  "TQInfo.Timeout expects a whole number"},
        ErrorCase{"not a colour", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    ButtonFontColor1: clPink\n", 5,
                  "expects a colour name"},
        ErrorCase{"not an enumeration name", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQWinControl\n    NextWindow: inNowhere\n",
                  5, "one of inStart, inDemo"},
        ErrorCase{"not a list", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    InfoText: one line\n", 5,
                  "expects a list of lines"},
        ErrorCase{"dangling reference", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    NextFrame: B\n", 5,
                  "NextFrame refers to B, which does not exist"},
        ErrorCase{"reference of the wrong kind",
                  "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    Intro: B\n  - name: B\n    class: TQInfo\n", 5,
                  "Intro must refer to a TQFlash, but B is a TQInfo"},
        ErrorCase{"duplicate name", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n  - name: A\n    class: TQFlash\n", 5,
                  "a component named A already exists"},
        ErrorCase{"inherited without base", "edition: TestBattery\ncomponents:\n  - name: A\n    inherited: true\n", 3,
                  "marked inherited, but the base battery has no component"},
        ErrorCase{"no name", "edition: TestBattery\ncomponents:\n  - class: TQInfo\n", 3, "a component needs a name"},
        ErrorCase{"missing base", "edition: TestBattery\ninherits: TNowhere\n", 2, "the base edition TNowhere is not in the battery folder"},
        ErrorCase{"broken YAML", "edition: TestBattery\ncomponents:\n  - name: [A\n", 4, ""},
        ErrorCase{"nested map for a reference", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    ButtonPosition: B\n", 5,
                  "give its properties as a map"}));

// Broken files of every kind give an error or a battery, never a crash.
TEST(BatteryLoader, MangledFilesNeverCrashTheLoader) {
    // Each round mangles a fresh copy of kBase, never the result of an earlier round.
    const QString valid = QString::fromUtf8(kBase);
    // A fixed seed makes the same 400 files on every run, so a failure can be repeated from the
    // text it prints.
    std::mt19937 random(20261212);
    const QString alphabet = QStringLiteral(" :-[]{}\"'\n\t#&*!|>%@`,?abcXYZ019");
    int errors = 0;
    for (int round = 0; round < 400; ++round) {
        QString text = valid;
        // One to six edits per round.
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // At most six removals of at most eight characters take 48 characters from kBase,
            // which is far longer. So text never empties, and this modulo never divides by zero.
            const int at = int(random() % uint(text.size()));
            // Each edit removes a run of 1 to 8 characters, inserts one character or replaces one.
            // The new characters are drawn from ones that mean something in YAML, plus a few
            // letters and digits.
            switch (random() % 3) {
            case 0: text.remove(at, 1 + int(random() % 8)); break;
            case 1: text.insert(at, alphabet.at(int(random() % uint(alphabet.size())))); break;
            case 2: text.replace(at, 1, alphabet.at(int(random() % uint(alphabet.size())))); break;
            }
        }
        // A new folder each round, so only this round's base.yaml is there to read.
        BatteryFolder b;
        b.write(QStringLiteral("base.yaml"), text);
        LoadError error;
        auto form = b.load(QStringLiteral("TControlFormBase"), error);
        // A mangled file may still be a valid battery; only a refused one is checked.
        if (!form) {
            ++errors;
            // A refused load must still say why.
            EXPECT_FALSE(error.message.isEmpty()) << text.toStdString();
        }
    }
    // At least one of the 400 files must be refused, or the mangling never reached the error path.
    EXPECT_GT(errors, 0);
}

// An edition spread over parts: components come from each part in the listed order,
// references cross parts, and every error names the part and line where it is.
TEST(BatteryLoader, EditionSpansItsListedParts) {
    BatteryFolder b;
    // The second part is listed with a backslash but written as base/two.yaml, so the loader is
    // expected to treat either separator as the same folder step.
    b.write(QStringLiteral("base.yaml"), QStringLiteral("edition: TControlFormBase\nTag: 0\nparts:\n  - base/one.yaml\n  - base\\two.yaml\n"));
    // First refers to Second before Second's part is read, so references must be resolved only
    // once all parts are in.
    b.write(QStringLiteral("base/one.yaml"), QStringLiteral("components:\n  - name: First\n    class: TQInfo\n    NextFrame: Second\n"));
    b.write(QStringLiteral("base/two.yaml"), QStringLiteral("# the second family\ncomponents:\n  - name: Second\n    class: TQFinish\n"));
    LoadError error;
    auto form = b.load(QStringLiteral("TControlFormBase"), error);
    ASSERT_TRUE(form) << error.toString().toStdString();
    auto* first = qobject_cast<TQInfo*>(form->component(QStringLiteral("First")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nextFrame(), form->component(QStringLiteral("Second")));
    // QObject::children keeps the order in which children were added. The named children in that
    // order therefore show that components came from one.yaml before two.yaml.
    QStringList order;
    for (QObject* c : form->children())
        if (!c->objectName().isEmpty()) order << c->objectName();
    EXPECT_EQ(order, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

TEST(BatteryLoader, ErrorsInPartsNameThePartAndLine) {
    struct Case {
        const char* what;
        const char* two;           // base/two.yaml (one.yaml defines First at its line 2)
        const char* parts;         // the parts list of base.yaml
        const char* file;          // the file the error names
        int line;
        const char* message;
    };
    const char* one = "components:\n  - name: First\n    class: TQInfo\n";
    for (const Case& c : {
             Case{"a name described twice", "components:\n  - name: Other\n    class: TQInfo\n  - name: First\n    class: TQFinish\n",
                  "[base/one.yaml, base/two.yaml]", "base/two.yaml", 4, "a component named First already exists (described at %1:2)"},
             Case{"a bad property in a part", "components:\n  - name: Other\n    class: TQInfo\n    Colour: clRed\n",
                  "[base/one.yaml, base/two.yaml]", "base/two.yaml", 4, "TQInfo has no property Colour"},
             Case{"broken YAML in a part", "components:\n  - name: [Other\n", "[base/one.yaml, base/two.yaml]", "base/two.yaml", 3, ""},
             Case{"a part that sets the edition", "edition: TControlFormCore\ncomponents: []\n", "[base/one.yaml, base/two.yaml]",
                  "base/two.yaml", 1, "a part holds only 'components'"},
             Case{"a missing part", "", "[base/one.yaml, base/three.yaml]", "base.yaml", 3, "the part base/three.yaml is not in the battery folder"},
             Case{"a part outside the folder", "", "[base/one.yaml, ../elsewhere.yaml]", "base.yaml", 3, "must be a file inside the battery folder"},
             Case{"an absolute part", "", "[/etc/hostname]", "base.yaml", 3, "must be a file inside the battery folder"},
         }) {
        BatteryFolder b;
        b.write(QStringLiteral("base.yaml"), QStringLiteral("edition: TControlFormBase\nTag: 0\nparts: %1\n").arg(QString::fromUtf8(c.parts)));
        b.write(QStringLiteral("base/one.yaml"), QString::fromUtf8(one));
        b.write(QStringLiteral("base/two.yaml"), QString::fromUtf8(c.two));
        LoadError error;
        EXPECT_FALSE(b.load(QStringLiteral("TControlFormBase"), error)) << c.what;
        // The error names either the part or base.yaml, each by its full path.
        EXPECT_EQ(error.file, b.path(QString::fromUtf8(c.file))) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.toString().toStdString();
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.message).arg(b.path(QStringLiteral("base/one.yaml")))))
            << c.what << ": " << error.toString().toStdString();
    }
}

TEST(BatteryLoader, DemonstrationOnlyEditionSetsItsNavigationDialogs) {
    BatteryFolder b;
    b.write(QStringLiteral("base.yaml"), QString::fromUtf8(kBase));
    b.write(QStringLiteral("demo.yaml"), QString::fromUtf8(kDerived));
    b.write(QStringLiteral("demoonly.yaml"),
            QStringLiteral("edition: TControlFormDemoOnly\ninherits: TControlFormDemo\ncomponents:\n"
                           "  - name: WinControl\n    class: TQWinControl\n"));
    LoadError error;
    // DemoOnly inherits from Demo, which inherits from Base, so three files build this form.
    auto form = b.load(QStringLiteral("TControlFormDemoOnly"), error);
    ASSERT_TRUE(form) << error.toString().toStdString();
    auto* nav = qobject_cast<TQWinControl*>(form->component(QStringLiteral("WinControl")));
    // Neither value appears in any file. Nav, also a TQWinControl in this form, is expected to
    // keep Korvandi empty, so the values are not given to every TQWinControl.
    EXPECT_EQ(nav->Korvandi, QStringLiteral("TQuorvatOnlyForm"));
    EXPECT_EQ(nav->Start, QStringLiteral("TIntroductoryForm"));
    auto* other = qobject_cast<TQWinControl*>(form->component(QStringLiteral("Nav")));
    EXPECT_TRUE(other->Korvandi.isEmpty());
}

}  // namespace

namespace {

// Values no battery needs, which would overflow the arithmetic done on them, and file names
// that would reach outside the battery and data folders.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, AuthoringErrors,
    ::testing::Values(
        ErrorCase{"rectangle beyond the window", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n"
                  "    ButtonPosition: {Top: 10, Width: 21474837}\n", 5, "TPersRect.Width expects a whole number from -100 to 200"},
        ErrorCase{"picture wider than the window", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQPicture\n"
                  "    PicturePos: {Width: 640}\n", 5, "TPersRect.Width expects a whole number from -100 to 200"},
        ErrorCase{"rectangle before the window", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n"
                  "    ButtonPosition: {Left: -101}\n", 5, "from -100 to 200"},
        ErrorCase{"time out of range", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    Timeout: 2147483647\n", 5,
                  "TQInfo.Timeout expects a whole number from -1 to 86400000"},
        ErrorCase{"negative interval", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQVDS\n    Interval: -5\n", 5,
                  "TQVDS.Interval expects a whole number from -1 to 86400000"},
        ErrorCase{"count out of range", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQFlowControl\n    MaxFails: 99999999\n", 5,
                  "TQFlowControl.MaxFails expects a whole number from -10000 to 10000"},
        ErrorCase{"sound file outside", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    SoundFile: \"..\\\\..\\\\x.wav\"\n",
                  5, "a file name inside the battery or data folder"},
        ErrorCase{"absolute sound file", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQFlash\n    SoundFile: /etc/passwd\n", 5,
                  "a file name inside the battery or data folder"},
        ErrorCase{"drive letter", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQVDSdemo\n    SoundFile3: \"C:\\\\x.wav\"\n", 5,
                  "a file name inside the battery or data folder"},
        ErrorCase{"picture outside", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQPicture\n    Picture: ../../x.png\n", 5,
                  "a picture file name inside the battery folder"},
        ErrorCase{"inherits itself", "edition: TestBattery\ninherits: TestBattery\n", 2, "edition TestBattery inherits from itself"},
        ErrorCase{"edition key empty", "# a comment line\nedition:\ncomponents: []\n", 2, "'edition' must name the control-form class"},
        ErrorCase{"edition key a list", "edition: [TestBattery, Other]\n", 1, "'edition' must name the control-form class"}));

TEST(BatteryLoader, InheritanceInACircleNamesTheFileAndLineThatClosesIt) {
    BatteryFolder b;
    b.write(QStringLiteral("a.yaml"), QStringLiteral("edition: EditionA\ninherits: EditionB\n"));
    b.write(QStringLiteral("b.yaml"), QStringLiteral("# B\nedition: EditionB\ninherits: EditionA\n"));
    LoadError error;
    EXPECT_FALSE(b.load(QStringLiteral("EditionA"), error));
    EXPECT_EQ(error.file, b.path(QStringLiteral("b.yaml")));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.message, QStringLiteral("edition EditionA inherits from itself through EditionB"));
}

TEST(BatteryLoader, FileNamesInsideTheFoldersAndSensibleValuesLoad) {
    BatteryFolder b;
    // These values sit exactly on the bounds the OutOfRange cases refuse just past: Left -100,
    // Width 200 and a Timeout of 86400000. The two dots inside the sound file name are not a
    // parent-folder step. The C++ escapes give YAML "\\", so the stored name has a single
    // backslash.
    b.write(QStringLiteral("battery.yaml"), QStringLiteral("edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n"
                                                           "    SoundFile: \"Sounds\\\\Wait..2.wav\"\n    Timeout: 86400000\n"
                                                           "    ButtonPosition: {Left: -100, Width: 200}\n"
                                                           // a video's size is in pixels
                                                           "  - name: V\n    class: TQVideo\n"
                                                           "    PicturePos: {Width: 640, Height: 480}\n"));
    LoadError error;
    auto form = b.load(QStringLiteral("TestBattery"), error);
    ASSERT_TRUE(form) << error.toString().toStdString();
    EXPECT_EQ(form->component(QStringLiteral("A"))->property("SoundFile").toString(), QStringLiteral("Sounds\\Wait..2.wav"));
    // PicturePos is read back as a QObject with its own properties. A width of 640 loads for
    // TQVideo, though the same width is refused for TQPicture in the OutOfRange cases.
    auto* video = form->component(QStringLiteral("V"))->property("PicturePos").value<QObject*>();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->property("Width").toInt(), 640);
}

// What a careless author or a hostile file may write: no alias, no key given twice, no
// nesting deeper than a battery needs, nothing but UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Hostile, AuthoringErrors,
    ::testing::Values(
        ErrorCase{"alias", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    Caption: &words Hello\n"
                  "  - name: B\n    class: TQInfo\n    Caption: *words\n", 8, "aliases (*name) have no place in a battery file"},
        ErrorCase{"alias in a list", "edition: TestBattery\nx: &l [a]\ncomponents:\n  - name: A\n    class: TQInfo\n"
                  "    InfoText: [*l, *l]\n", 6, "aliases"},
        ErrorCase{"key given twice", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    NextFrame: B\n"
                  "    NextFrame: C\n  - name: B\n    class: TQFinish\n  - name: C\n    class: TQFinish\n", 6,
                  "NextFrame is given twice (first at line 5)"},
        ErrorCase{"key given twice in a nested map", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n"
                  "    ButtonPosition: {Top: 80, Left: 10, Top: 85}\n", 5, "Top is given twice"},
        ErrorCase{"edition given twice", "edition: TestBattery\nTag: 0\nedition: Other\n", 3, "edition is given twice (first at line 1)"},
        ErrorCase{"nested too deeply", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    InfoText: "
                  "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[x]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\n",
                  5, "nested too deeply"},
        ErrorCase{"invalid UTF-8", "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    Caption: caf\xe9 au lait\n", 5,
                  "not valid UTF-8"},
        ErrorCase{"a lone continuation byte", "# \x80\nedition: TestBattery\n", 1, "not valid UTF-8"}));

// Files far beyond any battery: each is refused at once with a short message, and one of
// 20,000 components in a chain loads whole.
TEST(BatteryLoader, LargeAndExplosiveFilesAreRefusedAndLongChainsLoad) {
    {
        // A megabyte anchored once and named 4,000 times would be 4 GB of text.
        QByteArray yaml = "edition: TestBattery\nbig: &big " + QByteArray(1 << 20, 'x') + "\ncomponents:\n  - name: A\n    class: TQInfo\n    InfoText:\n";
        for (int i = 0; i < 4000; ++i) yaml += "      - *big\n";
        BatteryFolder b;
        b.writeBytes(QStringLiteral("battery.yaml"), yaml);
        LoadError error;
        EXPECT_FALSE(b.load(QStringLiteral("TestBattery"), error));
        EXPECT_EQ(error.line, 7);
        EXPECT_TRUE(error.message.contains(QLatin1String("aliases"))) << error.toString().left(300).toStdString();
    }
    {
        // A huge name in an error is cut short.
        const QByteArray cls = "TQ" + QByteArray(100000, 'y');
        BatteryFolder b;
        b.writeBytes(QStringLiteral("battery.yaml"), "edition: TestBattery\ncomponents:\n  - name: A\n    class: " + cls + "\n");
        LoadError error;
        EXPECT_FALSE(b.load(QStringLiteral("TestBattery"), error));
        EXPECT_EQ(error.line, 4);
        EXPECT_LT(error.message.size(), 200) << error.message.left(300).toStdString();
        EXPECT_TRUE(error.message.startsWith(QLatin1String("unknown class TQyyyy"))) << error.message.left(300).toStdString();
        EXPECT_TRUE(error.message.endsWith(QLatin1String("(100002 characters)"))) << error.message.left(300).toStdString();
    }
    {
        // More text than a load may hold: 17 MiB in one caption.
        BatteryFolder b;
        // 17 << 20 bytes is 17 MiB, one more than the 16 MiB the message names.
        b.writeBytes(QStringLiteral("battery.yaml"), "edition: TestBattery\nCaption: " + QByteArray(17 << 20, 'z') + "\n");
        LoadError error;
        EXPECT_FALSE(b.load(QStringLiteral("TestBattery"), error));
        EXPECT_TRUE(error.message.contains(QLatin1String("more than 16 MiB"))) << error.toString().toStdString();
    }
    {
        // 20,000 components, each pointing to the next by NextFrame.
        constexpr int kSteps = 20000;
        QByteArray yaml = "edition: TestBattery\ncomponents:\n";
        for (int i = 0; i < kSteps; ++i) {
            yaml += "  - name: Step" + QByteArray::number(i) + "\n    class: TQInfo\n";
            // The last step has no NextFrame, so the walk below ends when nextFrame gives null.
            if (i + 1 < kSteps) yaml += "    NextFrame: Step" + QByteArray::number(i + 1) + "\n";
        }
        BatteryFolder b;
        b.writeBytes(QStringLiteral("battery.yaml"), yaml);
        LoadError error;
        auto form = b.load(QStringLiteral("TestBattery"), error);
        ASSERT_TRUE(form) << error.toString().toStdString();
        int steps = 0;
        // Counting the steps reached from Step0 checks that every one of the 19,999 references was
        // resolved.
        for (auto* s = qobject_cast<TQInfo*>(form->component(QStringLiteral("Step0"))); s; s = qobject_cast<TQInfo*>(s->nextFrame()))
            ++steps;
        EXPECT_EQ(steps, kSteps);
    }
}

// Memory that runs out while a battery loads ends the load as an authoring error, never the
// program: in a child process whose address space is capped, a file within the limits of
// a load (a million list entries) cannot be held.
TEST(BatteryLoader, MemoryRunningOutWhileLoadingIsAnAuthoringError) {
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves its shadow memory in the address space and ends the program on a failed allocation";
    BatteryFolder b;
    // A million "a," entries make about two megabytes, well under the 16 MiB load limit, so only
    // the memory cap can stop the load.
    QByteArray yaml = "edition: TestBattery\ncomponents:\n  - name: A\n    class: TQInfo\n    InfoText: [";
    for (int i = 0; i < 1000000; ++i) yaml += "a,";
    yaml += "a]\n";
    b.writeBytes(QStringLiteral("battery.yaml"), yaml);
    // The lambda runs in the child that EXPECT_EXIT starts. In the threadsafe style the test
    // binary runs again up to this point, so the child has its own folder and file and the cap
    // touches only the child.
    const auto loadWithCappedMemory = [&b] {
        // What the process holds now, and 64 MiB more.
        QFile status(QStringLiteral("/proc/self/statm"));
        status.open(QIODevice::ReadOnly);
        // The first field of /proc/self/statm is the program's total size in pages.
        const rlim_t pages = status.readAll().split(' ').value(0).toULongLong();
        rlimit cap;
        // Current size plus 64 MiB. For example, 50,000 pages of 4096 bytes give 204,800,000
        // bytes, and adding 67,108,864 gives a cap of 271,908,864.
        cap.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
        cap.rlim_max = RLIM_INFINITY;
        // RLIMIT_AS caps the address space, so allocations past the cap fail inside the load.
        setrlimit(RLIMIT_AS, &cap);
        LoadError error;
        const bool loaded = bool(b.load(QStringLiteral("TestBattery"), error));
        // The error goes to stderr, where EXPECT_EXIT matches it against the text below.
        std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        // _Exit ends the child at once, with no destructors or exit handlers. The code is 0 only
        // when the load was refused for running out of memory, and 1 for a success or any other
        // error.
        std::_Exit(!loaded && error.message.contains(QLatin1String("the memory ran out")) ? 0 : 1);
    };
    // The threadsafe style runs the binary anew for the child instead of forking the running
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadWithCappedMemory(),
        ::testing::ExitedWithCode(0), "the battery is too large to load: the memory ran out");
}

// Editions that inherit in a circle: asked for the edition to run, the loader names the
// circle, not an empty folder.
TEST(BatteryLoader, AFolderWhoseEditionsInheritInACircleNamesTheCircle) {
    BatteryFolder b;
    // A needs C, B needs A and C needs B, so every edition is a base of another and none can be
    // the default.
    b.write(QStringLiteral("a.yaml"), QStringLiteral("edition: EditionA\ninherits: EditionC\n"));
    b.write(QStringLiteral("b.yaml"), QStringLiteral("edition: EditionB\ninherits: EditionA\n"));
    b.write(QStringLiteral("c.yaml"), QStringLiteral("# C\nedition: EditionC\ninherits: EditionB\n"));
    LoadError error;
    EXPECT_EQ(BatteryLoader::defaultEdition(b.dir.path(), error), QString());
    EXPECT_EQ(error.message, QStringLiteral("edition EditionA inherits from itself through EditionC, EditionB"));
    EXPECT_EQ(error.file, b.path(QStringLiteral("b.yaml")));
    EXPECT_EQ(error.line, 2);
}

}  // namespace
