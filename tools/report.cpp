// tessivolta-tool report: a study's sessions, decoded with the private key, as tables and a
// page per session (see report/ for each piece).

#include "subcommand.h"

#include "report/sessionpage.h"
#include "report/study.h"
#include "report/tables.h"
#include "results/atomicfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool writeOut(const QString& path, const QString& text) {
    const ErrorOr<void> written = writeFileAtomically(path, text.toUtf8());
    if (!written) err() << "report: cannot write \"" << path << "\": " << written.error() << "\n";
    return bool(written);
}

}  // namespace

int runReport(const QStringList& args) {
    QString keyPath, outDir;
    QStringList inputs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size())
            keyPath = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i].startsWith("--")) {
            keyPath.clear();
            break;
        } else
            inputs << args[i];
    }
    if (keyPath.isEmpty() || outDir.isEmpty() || inputs.isEmpty()) {
        err() << "usage: tessivolta-tool report --key PRIVATE.pem --out DIR INPUT...\n";
        return 2;
    }
    ErrorOr<RsaPrivateKey> key = RsaPrivateKey::fromPemFile(keyPath);
    if (!key) {
        err() << "report: " << key.error() << "\n";
        return 1;
    }
    if (!QDir().mkpath(outDir)) {
        err() << "report: cannot make the folder \"" << outDir << "\"\n";
        return 1;
    }

    const Study study = readStudy(inputs, key.value(), [](int done, int total, const QString&) {
        if (total >= 20 && (done % 10 == 0 || done == total)) {
            err() << "\rreport: " << done << " of " << total << " sessions read" << (done == total ? "\n" : "");
            err().flush();
        }
    });

    bool ok = writeOut(QDir(outDir).filePath("results.csv"), resultsTable(study)) &&
              writeOut(QDir(outDir).filePath("summary.csv"), summaryTable(study));
    QStringList pages;
    for (const StudySession& s : study.sessions) {
        const QString name = sessionPageName(s, pages);
        pages << name;
        ok = writeOut(QDir(outDir).filePath(name), sessionPage(s)) && ok;
    }

    for (const StudyProblem& p : study.skipped) err() << "report: skipped \"" << p.file << "\": " << p.reason << "\n";
    out() << "report: " << study.sessions.size() << " sessions, " << pages.size() << " pages, " << study.skipped.size()
          << " skipped, in " << QDir(outDir).absolutePath() << "\n";
    if (!ok) return 1;
    return study.skipped.empty() ? 0 : 3;
}
