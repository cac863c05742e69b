/*
 * AtomicFileWriter writes to a temporary file made by mkostemp beside the target. commit() fsyncs
 * and closes it, renames it over the target and then syncs the folder. The order is open, then any
 * number of write or writeAt calls, then commit or discard. Every failure discards the temporary
 * file, leaving the writer closed. writeFileAtomically chains the three steps for one buffer.
 */
#include "results/atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Make the rename itself survive a power cut. Failure here is not fatal: the new content
// is already in place and complete.
void syncFolder(const QByteArray& folder) {
    // O_DIRECTORY opens only a folder. fsync on it records the renamed entry.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ErrorOr<void> AtomicFileWriter::open(const QString& path, mode_t newFileMode) {
    // Any earlier unfinished temporary file is closed and removed first, so a reused writer leaves
    // no stray file.
    discard();
    path_ = path;
    const QByteArray target = QFile::encodeName(path);
    // mkostemp replaces the six X's in this buffer in place, which is why the path is kept as a
    // writable QByteArray.
    tempPath_ = target + ".tmp-XXXXXX";
    fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        tempPath_.clear();
        return ErrorOr<void>::failure(
            QStringLiteral("Cannot create file \"%1\": %2").arg(path, systemError(error)));
    }
    struct stat old;
    // An existing target keeps only those of its mode bits also in newFileMode, so 0644 with
    // newFileMode 0600 gives 0600. A new target gets newFileMode, and fchmod is not reduced by the
    // umask.
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & newFileMode) : newFileMode;
    if (::fchmod(fd_, mode) != 0) return fail(QStringLiteral("set the permissions of"));
    return {};
}

ErrorOr<void> AtomicFileWriter::writeAt(qint64 offset, QByteArrayView data) {
    if (fd_ < 0) return ErrorOr<void>::failure(QStringLiteral("Cannot write file \"%1\": it is not open").arg(path_));
    qsizetype done = 0;
    while (done < data.size()) {
        // pwrite leaves the file offset alone, so writeAt and write can be mixed. Short writes
        // loop, and EINTR retries the same piece.
        const ssize_t written = ::pwrite(fd_, data.data() + done, size_t(data.size() - done), off_t(offset + done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(QStringLiteral("write"));
        }
        done += written;
    }
    return {};
}

ErrorOr<void> AtomicFileWriter::write(QByteArrayView data) {
    if (fd_ < 0) return ErrorOr<void>::failure(QStringLiteral("Cannot write file \"%1\": it is not open").arg(path_));
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        // Appends at the descriptor's current offset and loops until every byte is written.
        const ssize_t written = ::write(fd_, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(QStringLiteral("write"));
        }
        next += written;
        left -= written;
    }
    return {};
}

ErrorOr<void> AtomicFileWriter::commit() {
    if (fd_ < 0) return ErrorOr<void>::failure(QStringLiteral("Cannot write file \"%1\": it is not open").arg(path_));
    // The content must be on disk before the rename makes the target name point to it.
    if (::fsync(fd_) != 0) return fail(QStringLiteral("flush"));
    const int fd = fd_;
    // fd_ is cleared before close, so the discard after a failing close does not close the
    // descriptor a second time but still unlinks the temporary file.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        return ErrorOr<void>::failure(QStringLiteral("Cannot close file \"%1\": %2").arg(path_, systemError(error)));
    }
    const QByteArray target = QFile::encodeName(path_);
    if (::rename(tempPath_.constData(), target.constData()) != 0) {
        const int error = errno;
        discard();
        return ErrorOr<void>::failure(QStringLiteral("Cannot replace file \"%1\": %2").arg(path_, systemError(error)));
    }
    // The temporary name is now the target, so a later discard or open must not unlink it.
    tempPath_.clear();
    syncFolder(QFile::encodeName(QFileInfo(path_).absolutePath()));
    return {};
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.isEmpty()) ::unlink(tempPath_.constData());
    tempPath_.clear();
}

ErrorOr<void> AtomicFileWriter::fail(const QString& step) {
    // errno is saved first because discard's close and unlink may change it.
    const int error = errno;
    discard();
    return ErrorOr<void>::failure(QStringLiteral("Cannot %1 file \"%2\": %3").arg(step, path_, systemError(error)));
}

ErrorOr<void> writeFileAtomically(const QString& path, QByteArrayView data, mode_t newFileMode) {
    AtomicFileWriter writer;
    // Each step discards its own temporary file when it fails, so its error is simply passed on.
    if (auto opened = writer.open(path, newFileMode); !opened) return opened;
    if (auto written = writer.write(data); !written) return written;
    return writer.commit();
}
