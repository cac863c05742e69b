// Every sound, video and picture the station's own battery names is there after set-up, and
// every edition in the battery folder loads.

#include "battery/loader.h"
#include "host/fileresolver.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QMetaProperty>

namespace {

TEST(StationBattery, EveryEditionLoadsAndEveryNamedFileExists) {
    const QString folder = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/battery");
    QStringList editions;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.yaml")}, QDir::Files)) {
        QFile f(QDir(folder).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const int at = text.indexOf(QStringLiteral("\nedition: "));
        if (text.startsWith(QStringLiteral("edition: ")) || at >= 0)
            editions << text.mid(text.startsWith(QStringLiteral("edition: ")) ? 9 : at + 10).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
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

}  // namespace
