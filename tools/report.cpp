// tessivolta-tool report: a study's sessions, decoded with the private key, as tables, a
// page per session and a study page (see report/ for each piece).

#include "subcommand.h"

#include "report/sessionpage.h"
#include "report/study.h"
#include "report/tables.h"
#include "results/atomicfile.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Serialises error messages from the page-writing threads, which all share the one err() stream.
std::mutex errors;

// Writes one output file atomically as UTF-8. A failure is printed and returned as false instead
// of stopping the report, so the caller can fold every write into its exit status.
bool writeOut(const QString& path, const QString& text) {
    const ErrorOr<void> written = writeFileAtomically(path, text.toUtf8());
    if (!written) {
        const std::lock_guard<std::mutex> lock(errors);
        err() << "report: cannot write \"" << path << "\": " << written.error() << "\n";
    }
    return bool(written);
}

// The summary's column names: the only scores a norms row may name.
QStringList scoreNames() {
    QStringList names;
    for (const SummaryColumn& c : summaryColumns()) names << QString::fromLatin1(c.name);
    return names;
}

}  // namespace

// Exit status: 2 for a bad command line or norms file, 1 for an unreadable key, a folder that
// cannot be made or a failed write, 3 when everything was written but some inputs were skipped,
// else 0.
int runReport(const QStringList& args) {
    QString keyPath, outDir, normsPath;
    QStringList inputs;
    bool usage = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An option given without a following value matches none of these and falls to the "--"
        // test, which makes it a usage error.
        if (args[i] == "--key" && i + 1 < args.size())
            keyPath = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == "--norms" && i + 1 < args.size())
            normsPath = args[++i];
        else if (args[i].startsWith("--"))
            usage = true;
        else
            inputs << args[i];
    }
    if (usage || keyPath.isEmpty() || outDir.isEmpty() || inputs.isEmpty()) {
        err() << "usage: tessivolta-tool report --key PRIVATE.pem --out DIR [--norms FILE] INPUT...\n";
        return 2;
    }
    Norms norms;
    if (!normsPath.isEmpty()) {
        ErrorOr<Norms> read = readNorms(normsPath, scoreNames());
        if (!read) {
            err() << "report: " << read.error() << "\n";
            return 2;
        }
        norms = std::move(read).value();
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

    // Progress shows only for 20 sessions or more, at every tenth and at the last, rewriting one
    // line with \r and ending it at the last.
    const Study study = readStudy(inputs, key.value(), [](int done, int total) {
        if (total >= 20 && (done % 10 == 0 || done == total)) {
            err() << "\rreport: " << done << " of " << total << " sessions read" << (done == total ? "\n" : "");
            err().flush();
        }
    });

    const StudyFigures figures = studyFigures(study, norms);
    bool ok = writeOut(QDir(outDir).filePath("results.csv"), resultsTable(study)) &&
              writeOut(QDir(outDir).filePath("summary.csv"), summaryTable(study, figures.scores, norms));
    QStringList pages;
    // Each name is chosen against the names already taken plus index.html, so no session page
    // overwrites another page or the study page.
    for (const StudySession& s : study.sessions) pages << sessionPageName(s, pages + QStringList{"index.html"});
    // The pages are plain text: drawn on every core.
    std::atomic<size_t> next{0};
    std::atomic<bool> written{true};
    // Each thread claims the next unclaimed index from the shared counter, so every page is
    // written exactly once whatever the number of threads.
    auto work = [&] {
        for (size_t i = next++; i < study.sessions.size(); i = next++)
            if (!writeOut(QDir(outDir).filePath(pages[qsizetype(i)]), sessionPage(study, i, figures))) written = false;
    };
    std::vector<std::thread> workers;
    // The calling thread works too, so this starts one thread fewer than the cores;
    // hardware_concurrency may return 0, which the max turns into no extra threads.
    for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    // The && order means index.html is not written when any page failed, and ok keeps a failure of
    // the two CSV writes.
    ok = written && writeOut(QDir(outDir).filePath("index.html"), studyPage(study, figures, pages)) && ok;

    for (const StudyProblem& p : study.skipped) err() << "report: skipped \"" << p.file << "\": " << p.reason << "\n";
    out() << "report: " << study.sessions.size() << " sessions, " << pages.size() << " pages and index.html, " << study.skipped.size()
          << " skipped, in " << QDir(outDir).absolutePath() << "\n";
    if (!ok) return 1;
    // Skipped inputs alone give 3, kept apart from 1 for a failed write.
    return study.skipped.empty() ? 0 : 3;
}
