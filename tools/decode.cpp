// tessivolta-tool decode: prints the lines of an encoded result file ("results.pmtxt",
// "testlog.txt") or of a session journal (".pmj", ".pmj.open") with the private key of the
// station. Of a journal it prints the session log, or with --results the results lines; a
// journal that ends early (the station died while writing, or the file is damaged) gives
// what it holds up to there, says on standard error where it ends, and exits with status 3.
// So does a results or log file cut short (every whole line before the cut) or damaged
// (its damaged lines marked "[damaged] ", the bytes no session writes shown as \xNN).

#include "subcommand.h"

#include "report/recovered.h"
#include "results/privatekey.h"
#include "results/sessionjournal.h"

#include <QFile>

int runDecode(const QStringList& args) {
    QString file;
    QString keyPath;
    bool resultsOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size()) {
            keyPath = args[++i];
        } else if (args[i] == "--results") {
            resultsOnly = true;
        } else if (file.isEmpty() && !args[i].startsWith("--")) {
            file = args[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.isEmpty() || keyPath.isEmpty()) {
        err() << "usage: tessivolta-tool decode FILE --key PRIVATE.pem [--results]\n";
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
    const QByteArray bytes = input.readAll();
    if (bytes.startsWith(JournalHeader)) {
        const ErrorOr<JournalContents> journal = readJournal(bytes, key.value());
        if (!journal) {
            err() << "decode: " << file << ": " << journal.error() << "\n";
            return 1;
        }
        const auto kind = resultsOnly ? SessionJournal::Kind::Result : SessionJournal::Kind::Log;
        for (const QString& line : journal.value().lines(kind)) out() << line << "\n";
        if (!journal.value().endedEarly.isEmpty()) {
            err() << "decode: " << file << ": " << journal.value().endedEarly << "\n";
            return 3;
        }
        return 0;
    }
    if (resultsOnly) {
        err() << "decode: --results is for session journals; \"" << file << "\" is not one\n";
        return 2;
    }
    const ErrorOr<RecoveredLines> recovered = readEncodedFile(bytes, key.value());
    if (!recovered) {
        err() << "decode: " << file << ": " << recovered.error() << "\n";
        return 1;
    }
    const RecoveredLines& r = recovered.value();
    for (qsizetype i = 0; i < r.lines.size(); ++i)
        out() << (r.damaged[size_t(i)] ? QStringLiteral("[damaged] ") + showDamaged(r.lines[i]) : r.lines[i]) << "\n";
    if (r.problem().isEmpty()) return 0;
    err() << "decode: " << file << ": " << r.problem() << (r.cutShort ? "; the rest of the file is missing" : "") << "\n";
    return 3;
}
