#pragma once
// FileResolver turns a file name that the battery or a step gives ("Sounds\Wait.wav",
// "beep.wav", "RecBAND.wav") into a path on this machine. Battery names come from a
// case-blind file system with `\` separators, so each path component is matched without
// regard to case. Existing files are looked up in the data folder first, then in the
// battery folder; new files (recordings, results) always go to the data folder.
//
// A name that is not there as spelled is looked up in an index of its folder's names by
// lower case, made once and kept up to date by the folder's change notices (inotify; where
// there are none, the folder is listed again when its change time moves). A data folder
// that holds a year of sessions is so never listed again for every sound a step plays.
// Copies of a resolver share the index; it may be used from any thread.

#include <QString>
#include <memory>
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

    class FolderIndex;

private:
    std::optional<QString> matchEntry(const QString& dir, const QString& component) const;
    std::optional<QString> walk(const QString& base, const QString& relative, bool keepMissing) const;

    QString dataDir_;
    QString batteryDir_;
    std::shared_ptr<FolderIndex> index_;
};
