// Names the spoken-answer steps record into come from the battery: one that is not a plain
// file name of the data folder stops the battery's loading with its file and line.

#include "support/hostfixture.h"

#include "battery/loader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Case {
    const char* name;
    const char* component;  // the component's lines, indented as in the file
    const char* expected;   // in the error message
};

LoadError load(const QString& component) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("battery.yaml")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("edition: TestBattery\nTag: 1\ncomponents:\n  - name: Step\n" + component).toUtf8());
    f.close();
    LoadError error;
    EXPECT_FALSE(BatteryLoader(batteryClasses()).load(dir.path(), QStringLiteral("TestBattery"), error));
    return error;
}

TEST(RecordingNames, ANameThatIsNotAPlainFileNameStopsTheLoadAtItsComponent) {
    const Case cases[] = {
        {"a word with a folder", "    class: TQRecall3\n    WordsAll: [FACE, \"/../../OUT\", \"x\\\\EVIL\", \"\"]\n",
         "/../../OUT, x\\EVIL"},
        {"a word with a drive", "    class: TQRecall3\n    WordsAll: [\"C:NOTE\"]\n", "C:NOTE"},
        {"a fluency file in a folder", "    class: TQPlainRecording\n    RecordingFile: \"..\\\\RecS.wav\"\n", "..\\RecS.wav"},
        {"a fluency file not given", "    class: TQPlainRecording\n", "RecordingFile \"\""},
        {"a check file in a folder", "    class: TQMicrophoneTest\n    RecordingFile: \"Sounds/RecTest.wav\"\n", "Sounds/RecTest.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadError error = load(QString::fromLatin1(c.component));
        EXPECT_EQ(error.line, 4);  // the component's entry
        EXPECT_TRUE(error.message.contains(QLatin1String(c.expected))) << error.toString().toStdString();
    }
}

TEST(RecordingNames, PlainNamesAndWordsAfterTheListsEndLoad) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("battery.yaml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edition: TestBattery\nTag: 1\ncomponents:\n"
            "  - name: Delayed\n    class: TQRecall3\n    WordsAll: [FACE, \"\", \"../NOT-READ\"]\n"
            "  - name: Fluency\n    class: TQPlainRecording\n    RecordingFile: RecS.wav\n"
            "  - name: Check\n    class: TQMicrophoneTest\n");
    f.close();
    LoadError error;
    EXPECT_TRUE(BatteryLoader(batteryClasses()).load(dir.path(), QStringLiteral("TestBattery"), error)) << error.toString().toStdString();
}

}  // namespace
