#pragma once
// The command line of the station program, for the real window and for headless runs.

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

struct Options {
    bool headless = false;
    bool windowed = false;
    QString batteryDir;
    QString edition;
    QString dataDir = QStringLiteral(".");
    QString configFile;  // empty: station.ini in the data folder, when present
    QSize size{1024, 768};
    QString inputFile;
    std::optional<quint32> randomSubject;
    std::optional<qint64> runForMs;
    bool realTime = false;  // headless: virtual time keeps pace with the clock, sockets are served
    bool coreDumps = false;  // developers: a crash may leave a core dump (with the secrets in it)
    QString logTarget;      // file name, "-" for standard output, empty for none
    QString resultsTarget;  // likewise
    std::vector<std::pair<qint64, QString>> screenshots;

    // Parses the arguments (without the program name); false with a plain message on error.
    bool parse(const QStringList& args, QString& error);
    static QString usage();
};
