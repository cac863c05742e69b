#include "fileresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// The names of the folders looked into, by lower case, each list in sorted order.
class FileResolver::FolderIndex {
public:
    FolderIndex() = default;
    ~FolderIndex() {
        if (notices_ >= 0) ::close(notices_);
    }
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    // The first name in sorted order in `dir` that equals `lowerCase` ignoring case.
    std::optional<QString> find(const QString& dir, const QString& lowerCase) {
        std::lock_guard lock(mutex_);
        // Made on the first name that is not there as spelled: most resolvers never need one.
        if (notices_ == kNotOpened) notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        takeNotices();
        Folder& folder = folders_[dir];
        if (!folder.listed || (folder.watch < 0 && !sameTime(changeTime(dir), folder.changed))) list(dir, folder);
        const auto names = folder.byLowerCase.constFind(lowerCase);
        if (names == folder.byLowerCase.cend() || names->isEmpty()) return std::nullopt;
        return names->first();
    }

private:
    struct Folder {
        int watch = -1;  // its change notices; -1: compared by change time instead
        bool listed = false;
        timespec changed{};
        QHash<QString, QStringList> byLowerCase;
    };

    static timespec changeTime(const QString& dir) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0) return {};
        return st.st_mtim;
    }
    static bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    static void add(Folder& folder, const QString& name) {
        QStringList& names = folder.byLowerCase[name.toLower()];
        names.insert(std::lower_bound(names.begin(), names.end(), name), name);
    }

    // Watch first, then list: a change between the two is then never missed.
    void list(const QString& dir, Folder& folder) {
        const QByteArray path = QFile::encodeName(dir);
        if (folder.watch < 0 && notices_ >= 0) {
            folder.watch = ::inotify_add_watch(notices_, path.constData(),
                                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                                   IN_MOVE_SELF | IN_ONLYDIR);
            // The same folder under another path shares the watch: that path is compared by
            // change time instead.
            if (folder.watch >= 0 && byWatch_.contains(folder.watch)) folder.watch = -1;
            if (folder.watch >= 0) byWatch_[folder.watch] = dir;
        }
        folder.changed = changeTime(dir);
        folder.byLowerCase.clear();
        if (DIR* d = ::opendir(path.constData())) {
            while (const dirent* e = ::readdir(d)) {
                const QString name = QFile::decodeName(e->d_name);
                if (name != QLatin1String(".") && name != QLatin1String("..")) add(folder, name);
            }
            ::closedir(d);
        }
        folder.listed = true;
    }

    void forget(const QString& dir) {
        const auto it = folders_.find(dir);
        if (it == folders_.end()) return;
        if (it->watch >= 0) {
            byWatch_.remove(it->watch);
            ::inotify_rm_watch(notices_, it->watch);
        }
        folders_.erase(it);
    }

    // Applies every change notice that arrived since the last look.
    void takeNotices() {
        if (notices_ < 0) return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(notices_, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    // Notices were lost: every folder is listed again when next looked into.
                    for (Folder& f : folders_) f.listed = false;
                    continue;
                }
                const auto dir = byWatch_.constFind(e->wd);
                if (dir == byWatch_.cend()) continue;
                const QString folderPath = *dir;
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    forget(folderPath);
                    continue;
                }
                Folder& folder = folders_[folderPath];
                if (!folder.listed || e->len == 0) continue;
                const QString name = QFile::decodeName(e->name);
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
                    add(folder, name);
                } else if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    const auto names = folder.byLowerCase.find(name.toLower());
                    if (names != folder.byLowerCase.end()) names->removeOne(name);
                }
            }
        }
    }

    static constexpr int kNotOpened = -2;
    std::mutex mutex_;
    int notices_ = kNotOpened;
    QHash<QString, Folder> folders_;
    QHash<int, QString> byWatch_;
};

namespace {

// The name with `\` as a folder separator and redundant parts ("a/./b", "a//b") removed.
QString normalised(const QString& name) {
    return QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

}  // namespace

FileResolver::FileResolver(QString dataDir, QString batteryDir)
    : dataDir_(std::move(dataDir)), batteryDir_(std::move(batteryDir)), index_(std::make_shared<FolderIndex>()) {}

// The entry of `dir` whose name equals `component` ignoring case; the exact spelling wins,
// then the first in sorted order, so the choice is the same on every run.
std::optional<QString> FileResolver::matchEntry(const QString& dir, const QString& component) const {
    if (component == QLatin1String(".") || component == QLatin1String("..")) return component;
    if (QFileInfo::exists(QDir(dir).filePath(component))) return component;
    return index_->find(dir, component.toLower());
}

// Walks `relative` below `base`, matching each component without regard to case. With
// `keepMissing` a component that does not exist keeps its own spelling (and so do all after
// it); without it a missing component means no match.
std::optional<QString> FileResolver::walk(const QString& base, const QString& relative, bool keepMissing) const {
    QString path = base;
    bool missing = false;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::optional<QString> entry;
        if (!missing) entry = matchEntry(path, component);
        if (!entry) {
            if (!keepMissing) return std::nullopt;
            missing = true;
            entry = component;
        }
        path = QDir(path).filePath(*entry);
    }
    return path;
}

std::optional<QString> FileResolver::find(const QString& name) const {
    const QString clean = normalised(name);
    if (name.trimmed().isEmpty()) return std::nullopt;
    if (QDir::isAbsolutePath(clean)) {
        if (QFileInfo(clean).isFile()) return clean;
        return std::nullopt;
    }
    for (const QString& base : {dataDir_, batteryDir_}) {
        if (base.isEmpty()) continue;
        if (const auto path = walk(base, clean, false); path && QFileInfo(*path).isFile()) return path;
    }
    return std::nullopt;
}

QString FileResolver::resolve(const QString& name) const { return find(name).value_or(name); }

QString FileResolver::pathForNewFile(const QString& name) const {
    const QString clean = normalised(name);
    if (QDir::isAbsolutePath(clean)) return clean;
    return *walk(dataDir_.isEmpty() ? QStringLiteral(".") : dataDir_, clean, true);
}
