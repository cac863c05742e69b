/*
 * Builds and reads session packages. write first checks that the target can be created. recordsOf
 * then picks a source file for each name on the transmission list, compressing recordings to MP3
 * on worker threads. writeRecords copies them into one file through an AtomicFileWriter, and the
 * MP3s made for it are removed whether or not packing succeeded. Each record is a little-endian
 * 32-bit name length, the UTF-8 name, a little-endian 32-bit data length and the data.
 * readAsFarAsItGoes walks the records up to the first damaged one, and read fails if there is one.
 */
#include "package.h"

#include "results/atomicfile.h"
#include "results/mp3encoder.h"
#include "results/privacy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <thread>

namespace package {

namespace {

constexpr qint64 kCopyChunk = 65536;
// Far beyond any file of a session; a larger length means a damaged package.
constexpr quint32 kLargestRecord = 1u << 30;

// The files of a folder by their names in lower case: a name as the battery writes it may
// differ in case from the listed one ("reca.wav"). The folder is listed once per package,
// however many files it holds.
class FolderNames {
public:
    explicit FolderNames(const QDir& dir) : dir_(dir) {
        // The listing is in reverse name order, so when two names differ only in case, the one
        // that sorts first is inserted last and wins.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed)) byLowerCase_.insert(name.toLower(), name);
    }
    QString find(const QString& name) const {
        // The exact name is tried first, so the lower-case map is only a fallback.
        if (QFileInfo::exists(dir_.filePath(name))) return dir_.filePath(name);
        const QString found = byLowerCase_.value(name.toLower());
        // The result is empty when neither lookup finds the file, and callers treat that as
        // missing.
        return found.isEmpty() ? QString() : dir_.filePath(found);
    }

private:
    QDir dir_;
    QHash<QString, QString> byLowerCase_;
};

// The check is case-sensitive: only a lower-case .wav suffix counts, which every recording name on
// the transmission list has.
bool isRecording(const QString& name) { return name.endsWith(QLatin1String(".wav")); }

QByteArray le32(quint32 v) {
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// Compresses every listed recording that exists; returns, for each listed name, the file to
// pack (empty: leave it out). Every MP3 it makes is in `made`.
std::vector<QString> encodeRecordings(const QDir& dir, const QStringList& list, int threads, QStringList& made) {
    const FolderNames names(dir);
    std::vector<QString> sources(size_t(list.size()));
    std::vector<int> jobs;
    for (int i = 0; i < list.size(); ++i) {
        // Other files are packed as they are, and their source is looked up now, on the calling
        // thread.
        if (!isRecording(list[i])) {
            sources[size_t(i)] = names.find(list[i]);
            continue;
        }
        // Only recordings present in the folder become jobs, so a missing one is simply left out.
        if (!names.find(list[i]).isEmpty()) jobs.push_back(i);
    }
    // Zero or less asks for one thread per hardware thread, and at least one.
    if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // There are never more threads than jobs, so with no recordings no thread starts.
    threads = std::min<int>(threads, int(jobs.size()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        lowerThreadPriority();
        // fetch_add hands each job index to exactly one thread, so each slot of sources is written
        // by one thread. Joining every thread before sources is read makes those writes visible.
        for (size_t j; (j = next.fetch_add(1)) < jobs.size();) {
            const int i = jobs[j];
            const QString wav = names.find(list[i]);
            // For example, data/rec1.wav becomes data/rec1.mp3 beside it.
            const QString mp3 = QFileInfo(wav).dir().filePath(QFileInfo(wav).completeBaseName() + QLatin1String(".mp3"));
            // A recording the encoder cannot take is left out, like one that was never made.
            if (encodeMp3(wav, mp3)) sources[size_t(i)] = mp3;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    // Only MP3s that were actually made are reported, so a failed encoding leaves nothing to
    // remove.
    for (int i : jobs)
        if (!sources[size_t(i)].isEmpty()) made << sources[size_t(i)];
    return sources;
}

}  // namespace

const QStringList& transmissionList() {
    // The list is built once, on the first call. Its order is the order of records in a package,
    // and index 1 is debrief.txt, which recordsOf relies on.
    static const QStringList list = [] {
        QStringList l{QStringLiteral("results.pmtxt"), QStringLiteral("debrief.txt"), QStringLiteral("testlog.txt")};
        for (int i = 1; i <= 7; ++i) l << QStringLiteral("rec%1.wav").arg(i);
        for (const char* word : {"A", "Anm", "BAND", "BANK", "BEACH", "BLOCK", "BLOOD", "BOARD", "BOAT", "BOOK",
                                 "BOTTLE", "CAMP", "CATTLE", "CLAY", "DESK", "F", "FACE", "FARM", "FATHER", "FILM",
                                 "FIRE", "FLESH", "FLOOR", "FOOD", "FRAME", "GLASS", "GOLD", "HALL", "HEAD", "HEART",
                                 "HORSE", "HOUSE", "KING", "LADY", "LAKE", "LETTER", "MOON", "MOTHER", "MOTOR", "NOSE",
                                 "PARK", "PHONE", "RAIN", "RIFLE", "RIVER", "ROAD", "ROCK", "S", "SNOW", "SOIL",
                                 "TABLE", "TEETH"})
            l << QStringLiteral("Rec%1.wav").arg(QLatin1String(word));
        return l;
    }();
    return list;
}

QString recordName(const QString& listedName) {
    if (!isRecording(listedName)) return listedName;
    // rec1.wav is packed as rec1.mp3, and other names keep their own.
    return listedName.left(listedName.size() - 4) + QLatin1String(".mp3");
}

QString unusedPath(const QString& packagePath) {
    const QFileInfo target(packagePath);
    const QString stem = target.dir().filePath(target.completeBaseName());
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    QString path = packagePath;
    // Counts up from 2 until a free name appears, e.g. pkg.zip, then pkg (2).zip, then pkg
    // (3).zip. A dangling symbolic link also counts as taken, because exists() follows links.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n) path = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
    return path;
}

ErrorOr<void> checkCreatable(const QString& packagePath) {
    const QFileInfo target(packagePath);
    // An empty path or an existing folder cannot be a package.
    if (packagePath.isEmpty() || target.isDir())
        return ErrorOr<void>::failure(QStringLiteral("\"%1\" is not a file name").arg(packagePath));
    if (!privacy::makeFolders(target.absolutePath()))
        return ErrorOr<void>::failure(QStringLiteral("the folder %1 cannot be created").arg(target.absolutePath()));
    AtomicFileWriter probe;
    // Opening the probe shows that a temporary file can be made in the target folder, and its
    // destructor removes it again.
    return probe.open(packagePath);  // discarded unopened-target: nothing is replaced
}

QString journalRecordName(const QString& journalPath) {
    QString name = QFileInfo(journalPath).fileName();
    // A journal's .open suffix is dropped, e.g. results.pmtxt.open is packed as results.pmtxt.
    if (name.endsWith(QLatin1String(".open"))) name.chop(5);
    return name;
}

namespace {

// Each record's name and the file it is copied from, into the package at `packagePath`.
ErrorOr<void> writeRecords(const std::vector<std::pair<QString, QString>>& records, const QString& packagePath) {
    AtomicFileWriter out;
    if (auto opened = out.open(packagePath); !opened) return opened;
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    for (const auto& [recordNameText, source] : records) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return ErrorOr<void>::failure(QStringLiteral("%1 cannot be read: %2").arg(source, in.errorString()));
        const QByteArray name = recordNameText.toUtf8();
        // A journal still being written is packed as far as it is now.
        const qint64 size = in.size();
        // A larger length would be refused by readAsFarAsItGoes, which accepts at most
        // kLargestRecord.
        if (size > qint64(kLargestRecord)) return ErrorOr<void>::failure(QStringLiteral("%1 is too large to pack").arg(source));
        // Writes the record header: name length, then name, then data length.
        if (auto w = out.write(le32(quint32(name.size())) + name + le32(quint32(size))); !w) return w;
        qint64 copied = 0;
        // Copies exactly the size taken above, so bytes the journal gains meanwhile are left out.
        // A read that falls short before that size is reached fails the package.
        while (copied < size) {
            const qint64 n = in.read(buffer.data(), std::min(kCopyChunk, size - copied));
            if (n <= 0) return ErrorOr<void>::failure(QStringLiteral("%1 cannot be read: %2").arg(source, in.errorString()));
            if (auto w = out.write(QByteArrayView(buffer.constData(), n)); !w) return w;
            copied += n;
        }
    }
    // The commit comes only after every record; any early return leaves the writer to discard its
    // temporary file.
    return out.commit();
}

// The records of a package, in the order they are packed; the MP3s made for it are in `mp3s`.
ErrorOr<std::vector<std::pair<QString, QString>>> recordsOf(const Sources& from, int threads, QStringList& mp3s) {
    using Result = ErrorOr<std::vector<std::pair<QString, QString>>>;
    const QStringList& list = transmissionList();
    std::vector<std::pair<QString, QString>> records;
    // For a session that owns its plain files, every non-recording name on the list must exist,
    // and recordings are packed only when they were encoded.
    if (from.plainFilesOwn) {
        const std::vector<QString> sources = encodeRecordings(QDir(from.dataDir), list, threads, mp3s);
        for (int i = 0; i < list.size(); ++i) {
            // A recording with no source was either missing or did not encode, so it is skipped.
            if (sources[size_t(i)].isEmpty() && isRecording(list[i])) continue;
            if (sources[size_t(i)].isEmpty())
                return Result::failure(QStringLiteral("%1 is missing from %2").arg(list[i], from.dataDir));
            records.emplace_back(recordName(list[i]), sources[size_t(i)]);
        }
        return records;
    }
    // The plain files belong to another session: this one's results and log are its journal.
    if (!from.journal.isEmpty()) records.emplace_back(journalRecordName(from.journal), from.journal);
    // list[1] is debrief.txt, which must come from the data folder even in this case.
    const QString debrief = FolderNames(QDir(from.dataDir)).find(list[1]);
    if (debrief.isEmpty()) return Result::failure(QStringLiteral("%1 is missing from %2").arg(list[1], from.dataDir));
    records.emplace_back(list[1], debrief);
    // Recordings come from their own folder when one is given, and only those that encoded are
    // packed.
    if (!from.recordingsDir.isEmpty()) {
        QStringList recordings;
        for (const QString& name : list)
            if (isRecording(name)) recordings << name;
        const std::vector<QString> sources = encodeRecordings(QDir(from.recordingsDir), recordings, threads, mp3s);
        for (int i = 0; i < recordings.size(); ++i)
            if (!sources[size_t(i)].isEmpty()) records.emplace_back(recordName(recordings[i]), sources[size_t(i)]);
    }
    return records;
}

}  // namespace

ErrorOr<void> write(const QString& dataDir, const QString& packagePath, int threads) {
    // The data folder serves as the source of both the plain files and the recordings, with no
    // journal.
    return write(Sources{dataDir, true, QString(), dataDir}, packagePath, threads);
}

ErrorOr<void> write(const Sources& from, const QString& packagePath, int threads) {
    // Checked first, so a bad target fails before any MP3 is made.
    if (auto creatable = checkCreatable(packagePath); !creatable) return creatable;
    QStringList mp3s;
    const auto records = recordsOf(from, threads, mp3s);
    // A failure in recordsOf still falls through to the MP3 cleanup below.
    const ErrorOr<void> written = records ? writeRecords(records.value(), packagePath) : ErrorOr<void>::failure(records.error());
    // The MP3s are copies of the subject's voice made only for the package: the package holds
    // them once it is whole, and packing again makes them anew.
    for (const QString& mp3 : mp3s) QFile::remove(mp3);
    return written;
}

ErrorOr<QString> makeSessionPackage(const QString& dataDir, const QString& fileName) {
    // A relative fileName is placed in dataDir, and the package's absolute path is returned.
    const QString path = QDir(dataDir).absoluteFilePath(fileName);
    if (auto written = write(dataDir, path); !written) return ErrorOr<QString>::failure(written.error());
    return path;
}

ErrorOr<Contents> readAsFarAsItGoes(const QString& packagePath) {
    using Result = ErrorOr<Contents>;
    QFile in(packagePath);
    if (!in.open(QIODevice::ReadOnly)) return Result::failure(QStringLiteral("%1 cannot be read: %2").arg(packagePath, in.errorString()));
    Contents contents;
    // A length is accepted only if it is at most kLargestRecord and no more than the bytes left,
    // so a damaged length stops the walk instead of requesting more than the file holds.
    auto readLength = [&in](quint32& v) {
        char b[4];
        if (in.read(b, 4) != 4) return false;
        v = qFromLittleEndian<quint32>(b);
        return v <= kLargestRecord && qint64(v) <= in.size() - in.pos();
    };
    while (!in.atEnd()) {
        const qint64 at = in.pos();
        quint32 nameLength = 0, dataLength = 0;
        Record r;
        bool ok = readLength(nameLength);
        if (ok) r.name = QString::fromUtf8(in.read(nameLength));
        // A record needs a non-empty name, and its data length is read only after the name was.
        ok = ok && nameLength > 0 && readLength(dataLength);
        if (ok) r.data = in.read(dataLength);
        // The walk stops at the first bad record. The records before it are kept, cutRecord holds
        // its name if that much was read, and cutShort gives the byte at which it began.
        if (!ok || r.data.size() != qint64(dataLength)) {
            contents.cutRecord = r.name;
            contents.cutShort = QStringLiteral("%1: the record at byte %2 is cut short or damaged").arg(packagePath).arg(at);
            break;
        }
        contents.records.push_back(std::move(r));
    }
    return contents;
}

ErrorOr<std::vector<Record>> read(const QString& packagePath) {
    // This is the strict form: a single cut-short record fails the whole package.
    ErrorOr<Contents> contents = readAsFarAsItGoes(packagePath);
    if (!contents) return ErrorOr<std::vector<Record>>::failure(contents.error());
    if (!contents.value().cutShort.isEmpty()) return ErrorOr<std::vector<Record>>::failure(contents.value().cutShort);
    return std::move(contents.value().records);
}

}  // namespace package
