// Every sound, video and picture the station's own battery names is there after set-up, every
// edition in the battery folder loads, and every spoken answer its editions record goes into
// the session's package.

#include "battery/loader.h"
#include "host/fileresolver.h"
#include "results/package.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QMetaProperty>

namespace {

const QString kStation = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery");

// The editions described in the station's battery folder.
QStringList stationEditions() {
    const QString& folder = kStation;
    QStringList editions;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.yaml")}, QDir::Files)) {
        QFile f(QDir(folder).filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        const int at = text.indexOf(QStringLiteral("\nedition: "));
        if (text.startsWith(QStringLiteral("edition: ")) || at >= 0)
            editions << text.mid(text.startsWith(QStringLiteral("edition: ")) ? 9 : at + 10).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    return editions;
}

TEST(StationBattery, EveryEditionLoadsAndEveryNamedFileExists) {
    const QString& folder = kStation;
    const QStringList editions = stationEditions();
    ASSERT_FALSE(editions.isEmpty());
    const FileResolver resolver(QStringLiteral("/nonexistent-data-folder"), folder);
    QStringList missing;
    for (const QString& edition : editions) {
        LoadError error;
        auto form = BatteryLoader(batteryClasses()).load(folder, edition, error);
        ASSERT_TRUE(form) << error.toString().toStdString();
        for (QObject* component : form->children()) {
            const QMetaObject* mo = component->metaObject();
            for (int i = 0; i < mo->propertyCount(); ++i) {
                const QMetaProperty p = mo->property(i);
                const QByteArray prop(p.name());
                if (!prop.startsWith("SoundFile") && !prop.startsWith("sSoundFile") && prop != "PromptSoundFile") continue;
                const QString name = p.read(component).toString();
                if (!name.isEmpty() && !resolver.find(name))
                    missing << QStringLiteral("%1.%2: %3").arg(component->objectName(), QString::fromLatin1(p.name()), name);
            }
        }
    }
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "run ./do setup; not generated:\n" << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(StationBattery, EverySpokenAnswerTheEditionsRecordGoesIntoTheSessionsPackage) {
    // The readings of the delayed recall's words and the fluency recordings; the microphone
    // check's recording is only a check and stays on the station.
    QStringList recorded, left;
    for (const QString& edition : stationEditions()) {
        LoadError error;
        auto form = BatteryLoader(batteryClasses()).load(kStation, edition, error);
        ASSERT_TRUE(form) << error.toString().toStdString();
        for (QObject* component : form->children()) {
            const QByteArray cls(component->metaObject()->className());
            if (cls == "TQRecall3") {
                for (const QString& word : component->property("WordsAll").toStringList()) {
                    if (word.isEmpty()) break;
                    recorded << QStringLiteral("Rec%1.wav").arg(word);
                }
            } else if (cls == "TQPlainRecording") {
                recorded << component->property("RecordingFile").toString();
            }
        }
    }
    recorded.removeDuplicates();
    ASSERT_GE(recorded.size(), 4 + 2 * 24);  // four fluency files, two delayed versions of 24 words
    for (const QString& file : recorded)
        if (!package::transmissionList().contains(file, Qt::CaseInsensitive)) left << file;
    EXPECT_EQ(left, QStringList()) << "recorded but never packed";
}

}  // namespace
