#include "fileresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The name with `\` as a folder separator and redundant parts ("a/./b", "a//b") removed.
QString normalised(const QString& name) {
    return QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// The entry of `dir` whose name equals `component` ignoring case; the exact spelling wins,
// then the first in sorted order, so the choice is the same on every run.
std::optional<QString> matchEntry(const QDir& dir, const QString& component) {
    if (component == QLatin1String(".") || component == QLatin1String("..")) return component;
    if (QFileInfo::exists(dir.filePath(component))) return component;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0) return entry;
    }
    return std::nullopt;
}

// Walks `relative` below `base`, matching each component without regard to case. With
// `keepMissing` a component that does not exist keeps its own spelling (and so do all after
// it); without it a missing component means no match.
std::optional<QString> walk(const QString& base, const QString& relative, bool keepMissing) {
    QString path = base;
    bool missing = false;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::optional<QString> entry;
        if (!missing) entry = matchEntry(QDir(path), component);
        if (!entry) {
            if (!keepMissing) return std::nullopt;
            missing = true;
            entry = component;
        }
        path = QDir(path).filePath(*entry);
    }
    return path;
}

}  // namespace

FileResolver::FileResolver(QString dataDir, QString batteryDir)
    : dataDir_(std::move(dataDir)), batteryDir_(std::move(batteryDir)) {}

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
