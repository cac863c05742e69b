// Fuzzes the battery loader with battery files; every file that loads is then run headless
// for a minute of virtual time, so whatever the loader lets through meets the engine too.

#include "fuzzrun.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString battery = scratchFolder("battery");
    const QString dataDir = scratchFolder("data");
    {
        QFile f(QDir(battery).filePath(QStringLiteral("battery.yaml")));
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    LoadError error;
    const QString edition = BatteryLoader::defaultEdition(battery, error);
    if (edition.isEmpty()) return 0;
    std::unique_ptr<ControlForm> form = BatteryLoader(batteryClasses()).load(battery, edition, error);
    if (!form) {
        // Every refusal says where and why.
        if (error.message.isEmpty()) std::abort();
        return 0;
    }
    runHeadlessBriefly(std::move(form), battery, dataDir, InputScript(), 60000);
    return 0;
}
