// tessivolta-tool unpack: lists the records of a session package, plain or sealed (--key
// opens a sealed one), and, with --out, writes each one into a folder under its own name.
// A plain package cut short gives its whole records, names the one that is cut and exits
// with status 3.

#include "results/atomicfile.h"
#include "results/package.h"
#include "results/sealedpackage.h"
#include "subcommand.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

int runUnpack(const QStringList& args) {
    QString packagePath, outDir, keyPath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size()) {
            outDir = args[++i];
        } else if (args[i] == QLatin1String("--key") && i + 1 < args.size()) {
            keyPath = args[++i];
        } else if (packagePath.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            packagePath = args[i];
        } else {
            err() << "unpack: unexpected argument \"" << args[i] << "\"\n";
            return 2;
        }
    }
    if (packagePath.isEmpty()) {
        err() << "unpack: which package?\n";
        return 2;
    }
    std::optional<RsaPrivateKey> key;
    if (!keyPath.isEmpty()) {
        ErrorOr<RsaPrivateKey> loaded = RsaPrivateKey::fromPemFile(keyPath);
        if (!loaded) {
            err() << "unpack: " << loaded.error() << "\n";
            return 1;
        }
        key.emplace(std::move(loaded).value());
    }
    const ErrorOr<package::Contents> contents = package::readAny(packagePath, key ? &*key : nullptr);
    if (!contents) {
        err() << "unpack: " << contents.error() << "\n";
        return 1;
    }
    const std::vector<package::Record>& records = contents.value().records;
    if (!outDir.isEmpty() && !QDir().mkpath(outDir)) {
        err() << "unpack: the folder " << outDir << " cannot be created\n";
        return 1;
    }
    for (const package::Record& r : records) {
        out() << r.name << "\t" << r.data.size() << "\n";
        if (outDir.isEmpty()) continue;
        // A record's name is a plain file name; anything else is not written outside the folder.
        const QString name = QFileInfo(r.name).fileName();
        if (name != r.name || name.isEmpty() || name == QLatin1String("..")) {
            err() << "unpack: the record \"" << r.name << "\" has no plain file name; not written\n";
            return 1;
        }
        if (auto written = writeFileAtomically(QDir(outDir).filePath(name), r.data); !written) {
            err() << "unpack: " << written.error() << "\n";
            return 1;
        }
    }
    if (const package::Contents& c = contents.value(); !c.cutShort.isEmpty()) {
        err() << "unpack: " << c.cutShort
              << (c.cutRecord.isEmpty() ? QString() : QStringLiteral(" (the record \"%1\")").arg(c.cutRecord))
              << "; the " << records.size() << " whole records before it are listed\n";
        return 3;
    }
    return 0;
}
