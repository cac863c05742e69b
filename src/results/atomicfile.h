#pragma once
// Writes a file whole or not at all. The content goes to a temporary file in the target's
// folder, is flushed to the disk, and only then replaces the target by a rename; on any
// failure the old file (if any) is left untouched, the temporary file is removed and the
// error says which step failed. Every file that holds results is written this way.

#include "results/erroror.h"
#include "results/privacy.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>

class AtomicFileWriter {
public:
    // Mode of a new file: the station's user alone. A replaced file keeps its own mode,
    // but never more access than a new one would get.
    static constexpr mode_t DefaultMode = privacy::FileMode;

    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // Without commit() the target is never touched.
    ~AtomicFileWriter() { discard(); }

    ErrorOr<void> open(const QString& path, mode_t newFileMode = DefaultMode);
    ErrorOr<void> write(QByteArrayView data);
    // Writes `data` over what was written at `offset` (a header known only at the end).
    ErrorOr<void> writeAt(qint64 offset, QByteArrayView data);
    // Flush, sync, close and rename over the target; the writer is closed either way.
    ErrorOr<void> commit();
    // Remove the temporary file and leave the target as it was.
    void discard();

    bool isOpen() const { return fd_ >= 0; }

private:
    ErrorOr<void> fail(const QString& step);

    QString path_;
    QByteArray tempPath_;
    int fd_ = -1;
};

// The whole of `data` as the new content of `path`, or the error and the old file intact.
ErrorOr<void> writeFileAtomically(const QString& path, QByteArrayView data, mode_t newFileMode = AtomicFileWriter::DefaultMode);
