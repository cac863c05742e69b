/*
 * Writes a 16-bit PCM WAV through libsndfile onto the descriptor of a temporary file beside the
 * target. It then syncs the file, restricts its permissions and renames it over the target. On
 * each early return QTemporaryFile removes the temporary file.
 */
#include "wavfile.h"

#include "results/privacy.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>

bool writeWav16(const QString& path, int sampleRate, int channels, const qint16* samples, qint64 frames,
                QString& error) {
    const QFileInfo target(path);
    // The folder must exist before the temporary file can be created beside the target.
    if (!privacy::makeFolders(target.absolutePath())) {
        error = QStringLiteral("Cannot create the folder \"%1\".").arg(target.absolutePath());
        return false;
    }
    if (target.isDir()) {
        error = QStringLiteral("Cannot write \"%1\": it is a folder.").arg(path);
        return false;
    }
    // The samples go to a temporary file beside the target, which replaces the target (by an
    // atomic rename) only once it is complete.
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, temporary.errorString());
        return false;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // With SF_FALSE libsndfile leaves the descriptor open on close, so fsync can still use it
    // below and QTemporaryFile keeps owning it.
    SNDFILE* sound = sf_open_fd(temporary.handle(), SFM_WRITE, &info, SF_FALSE);
    if (!sound) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, QString::fromUtf8(sf_strerror(nullptr)));
        return false;
    }
    // With zero frames nothing is written and the count matches. A negative count leaves written
    // at 0, which differs from frames, so the write fails.
    const sf_count_t written = frames > 0 ? sf_writef_short(sound, samples, frames) : 0;
    // The error text is taken while the handle is still open, since sf_close ends it.
    const QString writeError = QString::fromUtf8(sf_strerror(sound));
    sf_write_sync(sound);
    sf_close(sound);
    if (written != frames || ::fsync(temporary.handle()) != 0) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, writeError);
        return false;
    }
    // The subject's voice: for the station's user alone.
    if (!temporary.setPermissions(privacy::FilePermissions)) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, temporary.errorString());
        return false;
    }
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Once renamed, the temporary name no longer exists, so auto-removal is turned off.
    temporary.setAutoRemove(false);
    return true;
}
