/*
 * Seals and reads the encrypted session journal. create() draws a fresh symmetric key, wraps it
 * with the public key through TRSA, writes the header, key text and padding, and keeps the
 * descriptor open in append mode. append() then seals each line as one AES-192-GCM record, whose
 * nonce and associated data come from recordParameters() with the running record count. discard()
 * or keep() ends the journal. readJournal() unwraps the key with the private key and walks the
 * same layout with the same recordParameters(), so writer and reader must count records alike from
 * zero; records_ and size_ grow only after a record is wholly written.
 */
#include "results/sessionjournal.h"

#include "results/rsa.h"
#include "results/subjectname.h"
#include "results/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The header text is exactly 16 bytes, its CR LF included; it is written and compared as the
// file's first 16 bytes.
constexpr int kHeaderLength = 16;
constexpr int kTagLength = 16;
constexpr int kNonceLength = 12;
// Each record opens with 20 bytes: the 4-byte length, then the 16-byte tag, then the ciphertext.
constexpr int kRecordHead = 4 + kTagLength;
// Header, key text and the spaces that bring the records to a multiple of 16.
constexpr int kKeyTextLength = TRSA::KeyTextLength;
// Records start at the next multiple of 16 strictly after the key text: for 171 characters, 16 +
// 171 + (16 − 11) = 192. A key text already a multiple of 16 long would still be followed by 16
// spaces.
constexpr int kRecordsStart = kHeaderLength + kKeyTextLength + (16 - kKeyTextLength % 16);

QString systemError(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Writes the low `bytes` bytes of value, most significant first: 0x0102 with bytes 4 gives 00 00
// 01 02. Bytes that do not fit are dropped.
void putBigEndian(unsigned char* out, quint64 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<unsigned char>(value & 0xff);
}

// The reverse of putBigEndian for four bytes; casting each char to unsigned char keeps bytes above
// 0x7f from sign-extending into v.
quint32 readBigEndian32(const char* in) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(in[i]);
    return v;
}

// Nonce and associated data of record `index` with `length` bytes of ciphertext.
void recordParameters(quint64 index, quint32 length, unsigned char (&nonce)[kNonceLength], unsigned char (&aad)[12]) {
    // The nonce is four zero bytes, then the 8-byte index; the associated data is the same index
    // followed by the 4-byte length. Record 3 with 10 bytes gets a nonce ending in 00 00 00 03 and
    // data ending in 03 00 00 00 0a, so moving, dropping or resizing a record changes what its tag
    // covers.
    std::memset(nonce, 0, sizeof nonce);
    putBigEndian(nonce + 4, index, 8);
    putBigEndian(aad, index, 8);
    putBigEndian(aad + 8, length, 4);
}

// write() may take fewer bytes than asked, so this loops until all are written; EINTR is retried,
// and any other error returns false with errno left for the caller.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

// Only the session's digits are kept, so "S-12" becomes "12", and a session with no digits leaves
// an empty part between two dashes.
QString SessionJournal::baseName(const QString& subject, const QString& session, const QDateTime& started) {
    const QString safe = subjectFileName(subject, SubjectSpaces::Drop);
    QString number = session;
    number.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("journal-%1-%2-%3").arg(safe, number, started.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

ErrorOr<std::unique_ptr<SessionJournal>> SessionJournal::create(const QString& dataDir, const QString& subject,
                                                                const QString& session, const QDateTime& started,
                                                                const QByteArray& publicKeyText) {
    using Result = ErrorOr<std::unique_ptr<SessionJournal>>;
    std::unique_ptr<SessionJournal> journal(new SessionJournal);
    // The key comes from OpenSSL's random generator; a failure there ends create() before any file
    // exists.
    journal->key_.resize(TRSA::SymKeyBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(journal->key_.data()), TRSA::SymKeyBytes) != 1)
        return Result::failure(lastOpensslError());
    // The public key loads from its text and then wraps key_ into the key text stored after the
    // header; either failure returns its own error.
    TRSA rsa;
    if (auto loaded = rsa.PutPublicKeyString(publicKeyText); !loaded) return Result::failure(loaded.error());
    ErrorOr<QByteArray> keyText = rsa.EncryptKey(reinterpret_cast<const std::uint8_t*>(journal->key_.constData()));
    if (!keyText) return Result::failure(keyText.error());

    // The head is the 16-byte header, the wrapped key and spaces up to kRecordsStart, all written
    // and synced before any record.
    QByteArray head(JournalHeader, kHeaderLength);
    head += keyText.value();
    head += QByteArray(kRecordsStart - head.size(), ' ');

    const QString stem = QDir(dataDir).filePath(baseName(subject, session, started));
    // Tries the stem, then "stem-2" up to "stem-99", stopping at the first name that can be
    // created. A name is skipped when its kept ".pmj" exists, and an existing ".pmj.open" makes
    // open() fail with EEXIST, moving on to the next. Any other open() error ends create() at
    // once.
    for (int n = 1; n < 100 && journal->fd_ < 0; ++n) {
        const QString name = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        // A kept journal of that name is not to be replaced later either.
        if (QFileInfo::exists(name + QLatin1String(JournalSuffix))) continue;
        const QString candidate = name + QLatin1String(OpenJournalSuffix);
        // Never through a planted link, never over an existing journal, readable by the station only.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            journal->fd_ = fd;
            journal->path_ = candidate;
        } else if (errno != EEXIST) {
            return Result::failure(QStringLiteral("Cannot create the session journal \"%1\": %2")
                                       .arg(candidate, systemError(errno)));
        }
    }
    // Reached when all 99 names were taken.
    if (journal->fd_ < 0) return Result::failure(QStringLiteral("Cannot create the session journal \"%1\"").arg(stem));
    // A head that cannot be written whole and synced would leave a file the reader rejects, so it
    // is closed and removed, and create() fails with the saved errno.
    if (!writeAll(journal->fd_, head.constData(), head.size()) || ::fsync(journal->fd_) != 0) {
        const int error = errno;
        ::close(journal->fd_);
        journal->fd_ = -1;
        ::unlink(QFile::encodeName(journal->path_).constData());
        return Result::failure(
            QStringLiteral("Cannot write the session journal \"%1\": %2").arg(journal->path_, systemError(error)));
    }
    // size_ marks the end of the last whole record; append() cuts the file back to it after a
    // failed write.
    journal->size_ = head.size();
    return Result(std::move(journal));
}

// The key is wiped whether the journal was kept, discarded or neither.
SessionJournal::~SessionJournal() {
    if (fd_ >= 0) ::close(fd_);
    OPENSSL_cleanse(key_.data(), size_t(key_.size()));
}

ErrorOr<void> SessionJournal::append(Kind kind, const QString& text) {
    // After discard() or keep(), fd_ is -1, so later lines are refused instead of written.
    if (fd_ < 0) return ErrorOr<void>::failure(QStringLiteral("The session journal is closed"));
    QByteArray plain;
    plain.reserve(text.size() + 1);
    // The kind byte comes first, and the text is cut to MaxRecordText bytes of UTF-8, so length
    // lies between 1 and MaxRecordText + 1, the range readJournal() accepts.
    plain.append(char(kind));
    plain.append(text.toUtf8().left(MaxRecordText));
    const auto length = quint32(plain.size());

    QByteArray record(kRecordHead + int(length), '\0');
    auto* out = reinterpret_cast<unsigned char*>(record.data());
    putBigEndian(out, length, 4);
    unsigned char nonce[kNonceLength];
    unsigned char aad[12];
    // The nonce uses records_, the count of records already written, so a failed append uses up no
    // index and the next record gets the one the reader expects.
    recordParameters(records_, length, nonce, aad);

    // The ciphertext goes straight after the length and tag. GCM yields as many bytes as it is
    // given, so the record's size is fixed before sealing, and the tag fills bytes 4 to 19 after
    // the final step.
    CipherCtxHandle ctx(EVP_CIPHER_CTX_new());
    int produced = 0;
    int finalLength = 0;
    const bool sealed =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_192_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key_.constData()), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &produced, aad, sizeof aad) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out + kRecordHead, &produced, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(length)) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + kRecordHead + produced, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, out + 4) == 1;
    // The plaintext is wiped whether sealing worked or not.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!sealed) return ErrorOr<void>::failure(lastOpensslError());

    // One write per record, so a kill leaves whole records; results lines are also pushed to
    // the disk at once, so that a power cut costs no more than the log lines since the last one.
    if (!writeAll(fd_, record.constData(), record.size()) || (kind == Kind::Result && ::fdatasync(fd_) != 0)) {
        // errno is saved before ftruncate() can change it.
        const int error = errno;
        // Cutting back to size_ removes a partly written record, so the next append starts on a
        // record boundary; records_ and size_ stay unchanged.
        if (::ftruncate(fd_, size_) != 0) {
            // The journal now ends in a part of a record; the reader reports it there.
        }
        return ErrorOr<void>::failure(
            QStringLiteral("Cannot write the session journal \"%1\": %2").arg(path_, systemError(error)));
    }
    size_ += record.size();
    ++records_;
    return {};
}

// The descriptor is closed before the file is removed; path_ stays set, so path() still names the
// removed file.
void SessionJournal::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.isEmpty()) QFile::remove(path_);
}

// The descriptor is synced before closing so the kept file holds every written record. A second
// keep() finds path_ already renamed and returns it unchanged.
ErrorOr<QString> SessionJournal::keep() {
    if (fd_ >= 0) {
        ::fsync(fd_);
        ::close(fd_);
    }
    fd_ = -1;
    if (!path_.endsWith(QLatin1String(OpenJournalSuffix))) return path_;
    const ErrorOr<QString> kept = keepOpenJournal(path_);
    if (kept) path_ = kept.value();
    return kept;
}

ErrorOr<QString> keepOpenJournal(const QString& openPath) {
    // stem is the open path without its ".pmj.open" suffix.
    const QString stem = openPath.chopped(qsizetype(std::strlen(OpenJournalSuffix)));
    const QByteArray from = QFile::encodeName(openPath);
    // Tries "<stem>.pmj", then "<stem>-2.pmj" up to "<stem>-99.pmj". A hard link to the new name
    // either succeeds, after which the open name is unlinked, or fails with EEXIST and the next
    // number is tried. On any other link error rename() is used, but only while that name does not
    // exist.
    for (int n = 1; n < 100; ++n) {
        const QString kept = (n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n)) + QLatin1String(JournalSuffix);
        const QByteArray to = QFile::encodeName(kept);
        // link() never replaces an existing file, unlike rename().
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return kept;
        }
        if (errno == EEXIST) continue;
        if (QFileInfo::exists(kept) || ::rename(from.constData(), to.constData()) != 0) break;
        return kept;
    }
    // Reached when 99 names were taken, when the name appeared before rename(), or when rename()
    // failed; the message carries the last errno.
    return ErrorOr<QString>::failure(
        QStringLiteral("Cannot keep the session journal \"%1\": %2").arg(openPath, systemError(errno)));
}

// Records keep their order, so lines come out as they were appended.
QStringList JournalContents::lines(SessionJournal::Kind kind) const {
    QStringList out;
    for (const Record& r : records)
        if (r.kind == kind) out << r.text;
    return out;
}

ErrorOr<JournalContents> readJournal(const QByteArray& file, const RsaPrivateKey& key) {
    using Result = ErrorOr<JournalContents>;
    // A missing header or a file shorter than kRecordsStart fails outright; past that point damage
    // only ends the reading, never fails it.
    if (!file.startsWith(QByteArray(JournalHeader, kHeaderLength)))
        return Result::failure(QStringLiteral("Not a session journal: the header \"ZMK JOURNAL 01\" is missing"));
    if (file.size() < kRecordsStart) return Result::failure(QStringLiteral("The journal is cut short in its key"));
    // The key text is the kKeyTextLength bytes after the header; the padding spaces are not read.
    ErrorOr<QByteArray> aesKey = key.DecryptKey(file.mid(kHeaderLength, kKeyTextLength));
    if (!aesKey) return Result::failure(aesKey.error());

    JournalContents contents;
    qsizetype at = kRecordsStart;
    quint64 index = 0;
    // One context serves every record; EVP_DecryptInit_ex with the cipher resets it for each.
    CipherCtxHandle ctx(EVP_CIPHER_CTX_new());
    while (at < file.size()) {
        // index is the count of records read so far, used in every message below.
        const QString after = QStringLiteral("after %1 whole records").arg(index);
        if (file.size() - at < kRecordHead) {
            contents.endedEarly = QStringLiteral("The journal ends early, in the middle of a record, %1").arg(after);
            break;
        }
        const quint32 length = readBigEndian32(file.constData() + at);
        // A length of 0 or above MaxRecordText + 1 cannot come from append(), so it counts as
        // damage instead of being read as a size.
        if (length == 0 || length > quint32(SessionJournal::MaxRecordText) + 1) {
            contents.endedEarly = QStringLiteral("The journal is damaged at byte %1, %2").arg(at).arg(after);
            break;
        }
        if (file.size() - at - kRecordHead < qsizetype(length)) {
            contents.endedEarly = QStringLiteral("The journal ends early, in the middle of a record, %1").arg(after);
            break;
        }
        unsigned char nonce[kNonceLength];
        unsigned char aad[12];
        // The same recordParameters() as the writer, fed the expected index, so a record out of
        // place fails the tag check.
        recordParameters(index, length, nonce, aad);
        QByteArray plain(int(length), '\0');
        // EVP_CIPHER_CTX_ctrl takes a non-const pointer for the tag to set, hence the const_cast;
        // the tag bytes are only read.
        auto* tag = const_cast<char*>(file.constData() + at + 4);
        const auto* cipher = reinterpret_cast<const unsigned char*>(file.constData() + at + kRecordHead);
        int produced = 0;
        int finalLength = 0;
        const bool opened =
            ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_192_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                               reinterpret_cast<const unsigned char*>(aesKey.value().constData()), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &produced, aad, sizeof aad) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &produced, cipher, int(length)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + produced, &finalLength) == 1;
        // length is at least 1, so plain always has a first byte, even when opening failed.
        const char kind = plain.at(0);
        // A failed tag check, or a kind byte other than 'L' or 'R', stops at this record. The
        // earlier records are kept, and endedEarly names this one, counted from 1, with its byte
        // offset.
        if (!opened || (kind != char(SessionJournal::Kind::Log) && kind != char(SessionJournal::Kind::Result))) {
            lastOpensslError();
            OPENSSL_cleanse(plain.data(), size_t(plain.size()));
            contents.endedEarly = QStringLiteral("Record %1 of the journal is damaged (at byte %2), %3")
                                      .arg(index + 1)
                                      .arg(at)
                                      .arg(after);
            break;
        }
        // The text after the kind byte is decoded as UTF-8 before the plaintext is wiped.
        contents.records.push_back({SessionJournal::Kind(kind), QString::fromUtf8(plain.mid(1))});
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        at += kRecordHead + length;
        ++index;
    }
    // The unwrapped key is wiped before the contents are returned.
    OPENSSL_cleanse(aesKey.value().data(), size_t(aesKey.value().size()));
    return contents;
}
