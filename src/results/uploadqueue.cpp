/*
 * Keeps the upload queue as numbered entry folders under "outbox/" and sends them. `add` builds an
 * entry in a ".new-" staging folder, writes the copies and then the bookkeeping files, records the
 * entry's number in ".last", and renames the staging folder into place. `pending` lists only the
 * finished entries, skipping dot-named folders, so a staging folder is never sent. `send` walks
 * the entries oldest first over one connection per entry, skips names already in ".sent", appends
 * to ".sent" as the server takes each file, and moves a fully sent entry to "sent/". A
 * process-wide mutex keeps two sends from running together.
 */
#include "uploadqueue.h"

#include "results/atomicfile.h"
#include "results/privacy.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace upload {

namespace {

// Bookkeeping files inside each entry, beside the queued copies: the server folder, the file names
// in upload order (one per line), one "name<TAB>stored name" line per file the server took, and
// the count of tries.
constexpr char kFolder[] = ".folder";
constexpr char kFiles[] = ".files";
constexpr char kSent[] = ".sent";
constexpr char kTries[] = ".tries";
constexpr char kLast[] = ".last";  // the number of the newest entry, so numbers never repeat
// Only the start of the server folder goes into an entry's name; the number in front keeps names
// distinct even when two folders share that start.
constexpr int kNameKeepsOfFolder = 60;

// A missing or unreadable file reads as empty, which `toULongLong`/`toInt` turn into 0 and `lines`
// into no lines. At most 1 MiB is read.
QByteArray readSmall(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

// Empty lines are dropped, so the trailing newline of ".files" adds no empty file name.
QStringList lines(const QByteArray& text) {
    QStringList out;
    for (const QByteArray& l : text.split('\n'))
        if (!l.isEmpty()) out << QString::fromUtf8(l);
    return out;
}

// An entry's name: its number (so that names sort oldest first) and, for whoever looks into
// the folder, the server folder it goes to.
QString entryName(quint64 number, const QString& folder) {
    // With number 7 and folder "AB-3" the name is "0000000007-AB-3". The ten-digit zero padding
    // makes name order equal number order. Any character other than a letter, a digit, "-" or "_"
    // becomes "_", so "a.b" gives "a_b".
    QString readable = folder.left(kNameKeepsOfFolder);
    for (QChar& c : readable)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_')) c = QLatin1Char('_');
    return QStringLiteral("%1-%2").arg(number, 10, 10, QLatin1Char('0')).arg(readable);
}

// Opens in append mode so earlier ".sent" lines survive. The flush pushes the line out now, so a
// failed write is reported here rather than lost on close.
ErrorOr<void> appendLine(const QString& path, const QString& line) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return ErrorOr<void>::failure(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
    const QByteArray bytes = line.toUtf8() + '\n';
    if (f.write(bytes) != bytes.size() || !f.flush())
        return ErrorOr<void>::failure(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
    return {};
}

}  // namespace

Queue::Queue(QString dataDir) : dataDir_(std::move(dataDir)) {}

QString Queue::outbox() const { return QDir(dataDir_).filePath(QStringLiteral("outbox")); }
QString Queue::sentFolder() const { return QDir(dataDir_).filePath(QStringLiteral("sent")); }

ErrorOr<QString> Queue::add(const QString& marker, const std::vector<File>& files, const WriteMore& writeMore) {
    using Result = ErrorOr<QString>;
    const QDir box(outbox());
    if (!privacy::makeFolders(box.path())) return Result::failure(QStringLiteral("the folder %1 cannot be made").arg(box.path()));
    const QString folder = folderName(marker);

    // The new number is one more than the larger of ".last" and every entry's leading number. If
    // ".last" says 12 and the outbox holds "0000000010-x", the new entry is 13. ".last" keeps
    // numbers from repeating after entries have moved to "sent/", and the folder names cover a
    // lost ".last". A ".new-" folder reads as 0 and changes nothing.
    quint64 number = readSmall(box.filePath(QLatin1String(kLast))).trimmed().toULongLong();
    for (const QString& name : box.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        number = std::max(number, name.section(QLatin1Char('-'), 0, 0).toULongLong());
    ++number;
    const QString name = entryName(number, folder);
    const QString staging = box.filePath(QStringLiteral(".new-") + name);
    const QString entry = box.filePath(name);
    // Removes the partly written staging folder on any failure, so a half-made entry never stays
    // behind.
    auto fail = [&staging](const QString& why) {
        QDir(staging).removeRecursively();
        return Result::failure(why);
    };
    if (!privacy::makeFolders(staging)) return fail(QStringLiteral("the folder %1 cannot be made").arg(staging));
    const QDir stage(staging);
    QStringList order;
    for (const File& f : files) {
        if (auto written = writeFileAtomically(stage.filePath(f.name), f.data); !written) return fail(written.error());
        order << f.name;
    }
    if (writeMore) {
        const ErrorOr<QStringList> more = writeMore(stage);
        if (!more) return fail(more.error());
        order << more.value();
    }
    // These are written after every content file, so ".files" names only files that are already in
    // the entry.
    for (const auto& [file, content] : {std::pair{kFolder, folder.toUtf8()}, std::pair{kFiles, order.join(QLatin1Char('\n')).toUtf8() + '\n'}})
        if (auto written = writeFileAtomically(stage.filePath(QLatin1String(file)), content); !written) return fail(written.error());
    // Written before the rename, so this number stays taken even when the rename below fails.
    if (auto last = writeFileAtomically(box.filePath(QLatin1String(kLast)), QByteArray::number(number)); !last)
        return fail(last.error());
    // Only this rename gives the entry its numbered name. Until then `pending` sees a dot-named
    // folder and skips it.
    if (!QDir().rename(staging, entry)) return fail(QStringLiteral("%1 cannot be renamed to %2").arg(staging, entry));
    return entry;
}

QStringList Queue::pending() const {
    const QDir box(outbox());
    QStringList entries;
    // Sorting by name gives oldest first because of the zero-padded numbers. Dot-named staging
    // folders are skipped.
    for (const QString& name : box.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!name.startsWith(QLatin1Char('.'))) entries << box.filePath(name);
    return entries;
}

Report Queue::send(const Server& server) {
    // The static mutex is shared by every Queue object. `try_to_lock` makes an overlapping call
    // return an empty report at once instead of waiting.
    static std::mutex sending;
    std::unique_lock<std::mutex> lock(sending, std::try_to_lock);
    Report report;
    if (!lock.owns_lock()) return report;
    const QStringList entries = pending();
    for (int i = 0; i < entries.size(); ++i) {
        const QDir entry(entries[i]);
        const QString folder = QString::fromUtf8(readSmall(entry.filePath(QLatin1String(kFolder))));
        const QStringList files = lines(readSmall(entry.filePath(QLatin1String(kFiles))));
        QStringList sent;
        // Only the first tab field is the local name; the second is the name the server stored it
        // under.
        for (const QString& line : lines(readSmall(entry.filePath(QLatin1String(kSent))))) sent << line.section(QLatin1Char('\t'), 0, 0);
        QStringList waiting;
        for (const QString& f : files)
            if (!sent.contains(f)) waiting << f;
        // The try is counted and saved before any file goes, so a try counts even when the upload
        // never finishes.
        const int tries = readSmall(entry.filePath(QLatin1String(kTries))).trimmed().toInt() + 1;
        writeFileAtomically(entry.filePath(QLatin1String(kTries)), QByteArray::number(tries));
        const QString tryLine = QStringLiteral("Upload to %1/, try %2 (queued as %3): %4 of %5 files to send.")
                                    .arg(folder)
                                    .arg(tries)
                                    .arg(entry.dirName())
                                    .arg(waiting.size())
                                    .arg(files.size());
        appendLog(dataDir_, tryLine);
        report.sessionLogLines << tryLine;

        // One connection per entry, reused for each of its waiting files.
        Connection connection(server, folder);
        bool reached = true;
        for (const QString& name : waiting) {
            QFile file(entry.filePath(name));
            // A copy that cannot be read is logged and clears `allStored`. The loop goes on to the
            // other files, and the entry stays unsent, so it comes back at the next send.
            if (!file.open(QIODevice::ReadOnly)) {
                const QString missing = QStringLiteral("%1 of %2 cannot be read: %3").arg(name, entry.dirName(), file.errorString());
                report.sessionLogLines << missing;
                report.allStored = false;
                continue;
            }
            const Outcome o = connection.put(file, file.size(), name);
            note(report, o, name, dataDir_);
            if (o.stored) {
                if (auto noted = appendLine(entry.filePath(QLatin1String(kSent)), name + QLatin1Char('\t') + o.storedAs); !noted)
                    report.sessionLogLines << noted.error();  // sent again at the next try, under a new number
                sent << name;
            }
            // A file the server refuses while connected does not stop the loop. Losing the
            // connection stops this entry and, below, every later one.
            if (!o.connected) {
                reached = false;
                break;
            }
        }
        // The entry moves only when every name in ".files" is in `sent`. An entry whose ".files"
        // lists nothing counts as fully sent.
        if (std::all_of(files.begin(), files.end(), [&sent](const QString& f) { return sent.contains(f); })) {
            (void)privacy::makeFolders(sentFolder());  // a failure shows in the rename below
            const QString done = QDir(sentFolder()).filePath(entry.dirName());
            if (!QDir().rename(entry.path(), done))
                report.sessionLogLines << QStringLiteral("%1 is all on the server but cannot be moved to %2.").arg(entry.path(), done);
        }
        // Later entries go to the same server, so they are left for the next send instead of
        // failing one by one.
        if (!reached) {
            if (i + 1 < entries.size())
                report.sessionLogLines << QStringLiteral("%1 more queued upload(s) wait for the next try.").arg(entries.size() - i - 1);
            break;
        }
    }
    return report;
}

}  // namespace upload
