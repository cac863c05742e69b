#pragma once
// A session's recordings for the packing benchmarks, and packing as a load beside a timing
// measurement. The recordings are the battery's full set (every WAV a package can hold),
// spoken by espeak-ng so the encoder sees speech, each some twenty seconds long.

#include "results/package.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <thread>

namespace bench {

// Fills `dir` with the three text files of a session and every recording of the list.
inline bool makeSessionFiles(const QString& dir, QString& problem) {
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty()) {
        problem = QStringLiteral("espeak-ng is not installed, so no speech can be generated");
        return false;
    }
    const QString text = QStringLiteral(
        "The subject repeats the words of the list as well as possible: house, river, mother, table, garden, "
        "letter, horse, window, rain, snow, gold, farm, head, teeth, king, lady, lake, moon, motor, nose, park. "
        "Then the list is read once more and the subject says every word that comes to mind, slowly, one at a time.");
    for (const QString& name : package::transmissionList()) {
        const QString path = QDir(dir).filePath(name);
        if (!name.endsWith(QLatin1String(".wav"))) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) {
                problem = QStringLiteral("%1 cannot be written").arg(path);
                return false;
            }
            f.write(QByteArray(20000, 'x'));
            continue;
        }
        if (QProcess::execute(espeak, {QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-w"), path, text}) != 0) {
            problem = QStringLiteral("espeak-ng failed for %1").arg(name);
            return false;
        }
    }
    return true;
}

// Packs the session in a folder over and over on a thread of its own, as the debriefing's
// packing runs beside the interface.
class PackingLoad {
public:
    void start(const QString& dir) {
        stop_ = false;
        thread_ = std::thread([this, dir] {
            while (!stop_) package::write(dir, QDir(dir).filePath(QStringLiteral("load.pmb")));
        });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    ~PackingLoad() { stop(); }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace bench
