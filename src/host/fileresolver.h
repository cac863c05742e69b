#pragma once
// FileResolver turns a file name that the battery or a step gives ("Sounds\Wait.wav",
// "beep.wav", "RecBAND.wav") into a path on this machine. Battery names come from a
// case-blind file system with `\` separators, so each path component is matched without
// regard to case. Existing files are looked up in the data folder first, then in the
// battery folder; new files (recordings, results) always go to the data folder.

#include <QString>
#include <optional>

class FileResolver {
public:
    FileResolver(QString dataDir, QString batteryDir);

    // The existing file a name refers to, or none. An absolute name is used as it is.
    std::optional<QString> find(const QString& name) const;
    // The existing file a name refers to, or the name as given when there is none (the media
    // device then reports the missing file in its own words).
    QString resolve(const QString& name) const;
    // Where a new file of this name is written: always inside the data folder (an absolute
    // name is used as it is). Components that already exist there in another case are
    // reused, so writing "RecBAND.wav" replaces an existing "recband.wav" instead of adding a
    // second file beside it. Folders that do not exist yet keep the name's own spelling.
    QString pathForNewFile(const QString& name) const;

    const QString& dataDir() const { return dataDir_; }
    const QString& batteryDir() const { return batteryDir_; }

private:
    QString dataDir_;
    QString batteryDir_;
};
