// Fuzzes headless runs with input scripts: each script is parsed and, when it parses, played
// into one of the test batteries (chosen by the script's first byte) for up to two minutes
// of virtual time.

#include "fuzzrun.h"

namespace {

const char* const kBatteries[] = {"/test/app/data/supervised", "/test/app/data/journal", "/test/app/data/tour"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QString battery = QStringLiteral(TESSIVOLTA_SOURCE_DIR) + QLatin1String(kBatteries[data[0] % 3]);
    InputScript script;
    QString error;
    if (!script.parse(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), error)) {
        if (error.isEmpty()) std::abort();
        return 0;
    }
    LoadError loadError;
    const QString edition = BatteryLoader::defaultEdition(battery, loadError);
    std::unique_ptr<ControlForm> form = BatteryLoader(batteryClasses()).load(battery, edition, loadError);
    if (!form) std::abort();  // the test batteries always load
    runHeadlessBriefly(std::move(form), battery, scratchFolder("data"), script, 120000);
    return 0;
}
