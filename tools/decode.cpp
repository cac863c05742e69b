// tessivolta-tool decode: prints the lines of an encoded result file ("results.pmtxt",
// "testlog.txt") with the private key of the station.

#include "subcommand.h"

#include "results/encodedfilereader.h"
#include "results/privatekey.h"

#include <QFile>

int runDecode(const QStringList& args) {
    QString file;
    QString keyPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size()) {
            keyPath = args[++i];
        } else if (file.isEmpty() && !args[i].startsWith("--")) {
            file = args[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.isEmpty() || keyPath.isEmpty()) {
        err() << "usage: tessivolta-tool decode FILE --key PRIVATE.pem\n";
        return 2;
    }

    ErrorOr<RsaPrivateKey> key = RsaPrivateKey::fromPemFile(keyPath);
    if (!key) {
        err() << "decode: " << key.error() << "\n";
        return 1;
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        err() << "decode: cannot read \"" << file << "\": " << input.errorString() << "\n";
        return 1;
    }
    const ErrorOr<QStringList> lines = decodeEncodedFile(input.readAll(), key.value());
    if (!lines) {
        err() << "decode: " << file << ": " << lines.error() << "\n";
        return 1;
    }
    for (const QString& line : lines.value()) out() << line << "\n";
    return 0;
}
