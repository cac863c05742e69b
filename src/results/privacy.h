#pragma once
// What the station keeps about a subject (recordings, packages, the debriefing, logs) and its
// secrets are for the station's user alone. Every file and folder the station makes is made
// here: files 0600, folders 0700, whatever the umask of whoever started the station. The
// checks at start say when a folder or settings file made by someone else lets others in,
// and the process itself leaves no core dump, which would hold the secrets and the
// session's results.

#include "results/erroror.h"

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace privacy {

inline constexpr mode_t FileMode = 0600;
inline constexpr mode_t FolderMode = 0700;
inline constexpr QFileDevice::Permissions FilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The folder `path` with any missing folder above it, each made for this user alone.
// Folders that exist already are left as they are.
ErrorOr<void> makeFolders(const QString& path);

// A new folder exactly at `path`, for this user alone; an error if anything is there already.
ErrorOr<void> makeNewFolder(const QString& path);

// Opens `file` (its name set) for writing, creating it for this user alone; a file that was
// there loses whatever access others had to it. `mode` is QIODevice's (WriteOnly, Append,
// Truncate, Text ...).
ErrorOr<void> openForWriting(QFile& file, QIODevice::OpenMode mode);

// A notice for the log and the operator when other users of this computer can read or enter
// the data folder; empty when they cannot.
QString dataFolderNotice(const QString& dataDir);

// A notice when the settings file `path` holds a secret (named in `secrets`, e.g. "the FTP
// password") and other users can read it; empty when it holds none or they cannot.
QString settingsFileNotice(const QString& path, const QStringList& secrets);

// No core dump of this process, and none of what it holds reachable by a debugger of the
// same user: the dumpable flag off, the core size limit 0. Whatever fails is left as it was;
// the text says what, empty when all went well.
QString forbidCoreDumps();

}  // namespace privacy
