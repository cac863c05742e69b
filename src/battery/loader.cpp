#include "loader.h"

#include "storedrsakey.h"

#include "engine/authoringcheck.h"
#include "engine/classregistry.h"
#include "engine/color.h"
#include "engine/font.h"
#include "engine/registerengine.h"
#include "engine/wincontrol.h"
#include "controls/registercontrols.h"
#include "tasks/registertasks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QStringList>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

QString LoadError::toString() const {
    if (line > 0) return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
    return file.isEmpty() ? message : QStringLiteral("%1: %2").arg(file, message);
}

const ClassRegistry& batteryClasses() {
    static const ClassRegistry registry = [] {
        ClassRegistry r;
        registerEngineClasses(r);
        registerTaskClasses(r);
        registerControlsClasses(r);
        // Stored with the battery, beside its steps and controls.
        r.add<StoredRsaKey>(QStringLiteral("TRSA"));
        return r;
    }();
    return registry;
}

namespace {

struct EditionFile {
    QString path;
    YAML::Node root;
    QString inherits;
};

QString text(const YAML::Node& n) { return QString::fromStdString(n.Scalar()); }
int lineOf(const YAML::Node& n) { return n.Mark().line >= 0 ? n.Mark().line + 1 : 0; }

// A name or value from a file as an error message shows it: a long one is cut short.
QString brief(const QString& value) {
    constexpr qsizetype kShown = 60;
    if (value.size() <= kShown) return value;
    return QStringLiteral("%1... (%2 characters)").arg(value.left(kShown)).arg(value.size());
}
QString brief(const YAML::Node& n) { return brief(text(n)); }

// What one load may hold: far beyond any battery (the station's is under 200 KiB in some
// 9,000 entries), near enough that a file cannot take the station's memory.
constexpr qint64 kMaxBatteryBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxBatteryEntries = 2'000'000;
constexpr int kMaxNesting = 32;

// What a load has taken in so far, across its files.
struct LoadBudget {
    qint64 bytes = 0;
    qint64 entries = 0;
};

// An authoring error found while a file is read, before its content is looked at.
struct FileRefusal {
    int line;  // 1-based
    QString message;
};

// Reads a file the way the loader reads battery files. Beyond what the YAML parser refuses,
// a battery file is refused for: invalid UTF-8, aliases (a battery has no use for them, and a
// few can stand for gigabytes of text), nesting deeper than any battery needs, a key given
// twice in one map (the last would win silently), and more text or entries than a load may
// hold.
class FileReader : public YAML::EventHandler {
public:
    explicit FileReader(LoadBudget& budget) : budget_(budget) {}

    // The file's document, or nothing with `error` filled.
    std::optional<YAML::Node> read(const QString& path, LoadError& error) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = {path, 0, QStringLiteral("cannot be read: %1").arg(f.errorString())};
            return std::nullopt;
        }
        budget_.bytes += f.size();
        if (budget_.bytes > kMaxBatteryBytes) {
            error = {path, 0, QStringLiteral("the battery's files hold more than %1 MiB, more than a battery may").arg(kMaxBatteryBytes >> 20)};
            return std::nullopt;
        }
        const QByteArray bytes = f.readAll();
        if (const int line = invalidUtf8Line(bytes)) {
            error = {path, line, QStringLiteral("the text is not valid UTF-8")};
            return std::nullopt;
        }
        try {
            std::istringstream in(bytes.toStdString());
            YAML::Parser parser(in);
            while (parser.HandleNextDocument(*this)) {
            }
            return YAML::Load(bytes.toStdString());
        } catch (const FileRefusal& r) {
            error = {path, r.line, r.message};
        } catch (const YAML::ParserException& e) {
            error = {path, e.mark.line + 1, QString::fromStdString(e.msg)};
        } catch (const YAML::Exception& e) {
            error = {path, 0, QString::fromStdString(e.what())};
        }
        return std::nullopt;
    }

private:
    static int invalidUtf8Line(const QByteArray& bytes) {
        int line = 1;
        for (const QByteArray& l : bytes.split('\n')) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(utf8(l));
            if (utf8.hasError()) return line;
            ++line;
        }
        return 0;
    }

    [[noreturn]] static void refuse(const YAML::Mark& mark, const QString& message) { throw FileRefusal{mark.line + 1, message}; }

    // Every node: an entry of the load, and in a map a key or its value.
    void node(const YAML::Mark& mark, const std::string* scalar) {
        if (++budget_.entries > kMaxBatteryEntries)
            refuse(mark, QStringLiteral("the battery has more than %1 entries, more than a battery may").arg(kMaxBatteryEntries));
        if (open_.empty() || !open_.back().map) return;
        Open& map = open_.back();
        if (map.expectingKey && scalar) {
            const auto [at, added] = map.keys.emplace(*scalar, mark.line + 1);
            if (!added)
                refuse(mark, QStringLiteral("%1 is given twice (first at line %2)").arg(brief(QString::fromStdString(*scalar))).arg(at->second));
        }
        map.expectingKey = !map.expectingKey;
    }
    void open(const YAML::Mark& mark, bool map) {
        node(mark, nullptr);
        if (int(open_.size()) >= kMaxNesting) refuse(mark, QStringLiteral("nested too deeply (more than %1 levels)").arg(kMaxNesting));
        open_.push_back({map, true, {}});
    }

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { node(mark, nullptr); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        refuse(mark, QStringLiteral("aliases (*name) have no place in a battery file: write the value out"));
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string& value) override { node(mark, &value); }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open(mark, false);
    }
    void OnSequenceEnd() override { open_.pop_back(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override { open(mark, true); }
    void OnMapEnd() override { open_.pop_back(); }

    struct Open {
        bool map;
        bool expectingKey;
        std::unordered_map<std::string, int> keys;  // key -> its line
    };
    LoadBudget& budget_;
    std::vector<Open> open_;
};

// The line of `key` in a map: where its value is, or (for an empty value, which has no
// place of its own) where the key is.
int keyLine(const YAML::Node& map, const char* key) {
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.IsScalar() && it->first.Scalar() == key)
            return it->second.IsNull() || lineOf(it->second) == 0 ? lineOf(it->first) : lineOf(it->second);
    return 0;
}

// Reads every edition file of the folder. Files without an `edition` key (narration and
// other content lists) are not editions and are passed over.
bool readEditions(const QString& folder, std::map<QString, EditionFile>& editions, LoadBudget& budget, LoadError& error) {
    const QDir dir(folder);
    if (!dir.exists()) {
        error = {folder, 0, QStringLiteral("the battery folder does not exist")};
        return false;
    }
    const QStringList files = dir.entryList({QStringLiteral("*.yaml"), QStringLiteral("*.yml")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        const std::optional<YAML::Node> read = FileReader(budget).read(path, error);
        if (!read) return false;
        const YAML::Node root = *read;
        if (!root.IsMap() || !root["edition"]) continue;
        const YAML::Node ed = root["edition"];
        if (!ed.IsScalar() || ed.Scalar().empty()) {
            error = {path, keyLine(root, "edition"), QStringLiteral("'edition' must name the control-form class")};
            return false;
        }
        const QString edition = text(ed);
        if (editions.count(edition)) {
            error = {path, lineOf(ed), QStringLiteral("edition %1 is also described in %2").arg(brief(edition), editions[edition].path)};
            return false;
        }
        EditionFile f{path, root, QString()};
        if (const YAML::Node inh = root["inherits"]) {
            if (!inh.IsScalar() || inh.Scalar().empty()) {
                error = {path, keyLine(root, "inherits"), QStringLiteral("'inherits' must name the base edition")};
                return false;
            }
            f.inherits = text(inh);
        }
        editions[edition] = f;
    }
    return true;
}

// What a whole-number property may hold: wide enough for every battery, narrow enough that
// no arithmetic on it (percent of the window, milliseconds to microseconds, cells of a
// grid) can overflow.
struct IntRange {
    qlonglong low, high;
    const char* what;
};

IntRange sensibleRange(const QString& where) {
    const QString cls = where.section(QLatin1Char('.'), 0, 0);
    const QString name = where.section(QLatin1Char('.'), -1);
    if (cls == QLatin1String("TPersRect")) return {-100, 200, "percent of the window"};
    // Timeout, TimeOut, StartUpTime, RecordingTime, BlinkTime, TimeBetweenClicks ...
    static const QStringList times{QStringLiteral("Time"), QStringLiteral("Interval"), QStringLiteral("Duration"),
                                   QStringLiteral("Delay")};
    for (const QString& t : times)
        if (name.contains(t)) return {-1, 24LL * 60 * 60 * 1000, "milliseconds, at most a day"};
    if (name == QLatin1String("Tag")) return {INT_MIN, INT_MAX, "any whole number"};
    return {-10000, 10000, "a count, size or position"};
}

// Properties that name a sound, video, picture or recording file.
bool namesAFile(const QMetaProperty& p) { return QByteArray(p.name()).contains("File"); }

// A file name a battery gives must stay inside the battery and data folders: relative, and
// never climbing out with "..". "\" counts as a folder separator, and "C:" as a drive.
bool staysInside(QString name) {
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':'))) return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return false;
    return true;
}

// A reference to resolve once every component exists.
struct PendingReference {
    QObject* object;
    QMetaProperty property;
    QString target;
    QString file;
    int line;
};

class Builder {
public:
    Builder(const ClassRegistry& registry, ControlForm& form, const QString& folder, LoadBudget& budget)
        : registry_(registry), form_(form), folder_(folder), budget_(budget) {}

    // Applies an edition file: the control form's own properties, its components, then the
    // components of each of its parts, in the order the file lists them.
    bool applyFile(const EditionFile& f, LoadError& error) {
        file_ = f.path;
        error_ = &error;
        const YAML::Node& root = f.root;
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string key = it->first.as<std::string>("");
            if (key == "edition" || key == "inherits" || key == "components" || key == "parts") continue;
            if (!setProperty(&form_, it->first, it->second)) return false;
        }
        if (!applyComponents(root)) return false;
        const YAML::Node parts = root["parts"];
        if (!parts) return true;
        if (!parts.IsSequence()) return fail(parts, QStringLiteral("'parts' must be a list of battery files"));
        for (const YAML::Node& part : parts) {
            file_ = f.path;
            if (!applyPart(part)) return false;
        }
        return true;
    }

    // The file being applied (an edition file or one of its parts).
    QString currentFile() const { return file_; }

    bool resolveReferences(LoadError& error) {
        error_ = &error;
        for (const PendingReference& r : pending_) {
            file_ = r.file;
            QObject* target = nullptr;
            if (!r.target.isEmpty() && r.target != QLatin1String("nil")) {
                target = components_.value(r.target);
                if (!target) return failAt(r.line, QStringLiteral("%1 refers to %2, which does not exist").arg(QString::fromLatin1(r.property.name()), brief(r.target)));
                const QMetaObject* wanted = r.property.metaType().metaObject();
                if (wanted && !target->metaObject()->inherits(wanted))
                    return failAt(r.line, QStringLiteral("%1 must refer to a %2, but %3 is a %4")
                                              .arg(QString::fromLatin1(r.property.name()),
                                                   QString::fromLatin1(wanted->className()), brief(r.target),
                                                   QString::fromLatin1(target->metaObject()->className())));
            }
            if (!r.property.write(r.object, QVariant(r.property.metaType(), &target)))
                return failAt(r.line, QStringLiteral("%1 cannot be set").arg(QString::fromLatin1(r.property.name())));
        }
        return true;
    }

private:
    bool applyComponents(const YAML::Node& root) {
        const YAML::Node components = root["components"];
        if (!components) return true;
        if (!components.IsSequence()) return fail(components, QStringLiteral("'components' must be a list"));
        for (const YAML::Node& c : components)
            if (!applyComponent(c)) return false;
        return true;
    }

    // One part of an edition: a file of the battery folder (usually in a sub-folder, so it
    // is not read as an edition itself) holding nothing but components.
    bool applyPart(const YAML::Node& entry) {
        if (!entry.IsScalar() || entry.Scalar().empty()) return fail(entry, QStringLiteral("a part must be a file name"));
        const QString name = text(entry);
        const QString relative = QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (QDir::isAbsolutePath(relative) || relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")))
            return fail(entry, QStringLiteral("the part %1 must be a file inside the battery folder").arg(brief(name)));
        const QString path = QDir(folder_).filePath(relative);
        if (!QFileInfo(path).isFile()) return fail(entry, QStringLiteral("the part %1 is not in the battery folder").arg(brief(name)));
        const int entryLine = lineOf(entry);
        const QString listedIn = file_;
        const std::optional<YAML::Node> read = FileReader(budget_).read(path, *error_);
        if (!read) return false;
        const YAML::Node root = *read;
        file_ = path;
        if (root.IsNull()) return true;
        if (!root.IsMap()) return failAt(1, QStringLiteral("a part must be a map with a 'components' list"));
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string key = it->first.as<std::string>("");
            if (key != "components")
                return fail(it->first, QStringLiteral("a part holds only 'components' (it is listed at %1:%2)").arg(listedIn).arg(entryLine));
        }
        return applyComponents(root);
    }

    bool fail(const YAML::Node& n, const QString& message) { return failAt(lineOf(n), message); }
    bool failAt(int line, const QString& message) {
        *error_ = {file_, line, message};
        return false;
    }

    bool applyComponent(const YAML::Node& c) {
        if (!c.IsMap()) return fail(c, QStringLiteral("a component must be a map with a name"));
        const YAML::Node nameNode = c["name"];
        if (!nameNode || !nameNode.IsScalar() || nameNode.Scalar().empty())
            return fail(c, QStringLiteral("a component needs a name"));
        const QString name = text(nameNode);
        const YAML::Node inheritedNode = c["inherited"];
        bool inherited = false;
        if (inheritedNode && (!inheritedNode.IsScalar() || !YAML::convert<bool>::decode(inheritedNode, inherited)))
            return fail(inheritedNode, QStringLiteral("'inherited' must be true or false"));
        QObject* object = components_.value(name);
        if (inherited) {
            if (!object) return fail(nameNode, QStringLiteral("%1 is marked inherited, but the base battery has no component of that name").arg(brief(name)));
            if (const YAML::Node cls = c["class"]; cls && text(cls) != QString::fromLatin1(object->metaObject()->className()))
                return fail(cls, QStringLiteral("%1 is a %2 in the base battery, not a %3").arg(name, QString::fromLatin1(object->metaObject()->className()), brief(cls)));
        } else {
            if (object)
                return fail(nameNode, QStringLiteral("a component named %1 already exists (described at %2)").arg(brief(name), described_.value(name)));
            const YAML::Node cls = c["class"];
            if (!cls || !cls.IsScalar()) return fail(c, QStringLiteral("%1 needs a class").arg(brief(name)));
            object = registry_.create(text(cls), &form_);
            if (!object) return fail(cls, QStringLiteral("unknown class %1").arg(brief(cls)));
            object->setObjectName(name);
            components_.insert(name, object);
            described_.insert(name, QStringLiteral("%1:%2").arg(file_).arg(lineOf(nameNode)));
        }
        return applyProperties(object, c) && checkAuthoring(object, c);
    }

    // A component may judge its own values where a wrong one is more than a wrong type (a
    // word that is to name a file, say): a class with an invokable `QString authoringError()`
    // answers a plain message, empty when all is well.
    bool checkAuthoring(QObject* object, const YAML::Node& c) {
        if (object->metaObject()->indexOfMethod("authoringError()") < 0) return true;
        QString problem;
        QMetaObject::invokeMethod(object, "authoringError", Qt::DirectConnection, Q_RETURN_ARG(QString, problem));
        return problem.isEmpty() || fail(c, QStringLiteral("%1: %2").arg(object->objectName(), problem));
    }

    // Applies a map of published properties in the order the class publishes them, so a
    // rectangle's Top, Left, Width, Height land in that order whatever order the file uses.
    bool applyProperties(QObject* object, const YAML::Node& map) {
        // Nodes are only ever copy-constructed here: assigning one YAML node to another
        // rewrites the document, so the order is sorted on indices instead.
        std::vector<std::pair<YAML::Node, YAML::Node>> entries;
        std::vector<std::pair<int, size_t>> order;  // (property index, entry)
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!it->first.IsScalar()) return fail(it->first, QStringLiteral("property names must be plain words"));
            const std::string key = it->first.Scalar();
            if (key == "name" || key == "class" || key == "inherited") continue;
            const int index = object->metaObject()->indexOfProperty(key.c_str());
            if (index < 0 || (!object->metaObject()->property(index).isWritable() && !isNested(object->metaObject()->property(index))))
                return fail(it->first, QStringLiteral("%1 has no property %2").arg(QString::fromLatin1(object->metaObject()->className()), brief(QString::fromStdString(key))));
            order.emplace_back(index, entries.size());
            entries.emplace_back(it->first, it->second);
        }
        std::stable_sort(order.begin(), order.end());
        for (const auto& [index, entry] : order)
            if (!setProperty(object, entries[entry].first, entries[entry].second)) return false;
        return true;
    }

    static bool isNested(const QMetaProperty& p) { return p.metaType().flags() & QMetaType::PointerToQObject; }

    bool setProperty(QObject* object, const YAML::Node& keyNode, const YAML::Node& value) {
        const QString key = text(keyNode);
        const QMetaObject* mo = object->metaObject();
        const int index = mo->indexOfProperty(key.toLatin1().constData());
        if (index < 0) return fail(keyNode, QStringLiteral("%1 has no property %2").arg(QString::fromLatin1(mo->className()), brief(key)));
        const QMetaProperty p = mo->property(index);
        QString where = QStringLiteral("%1.%2").arg(QString::fromLatin1(mo->className()), key);
        // A video's rectangle gives its size in pixels, not percent of the window: its
        // numbers are checked as sizes are.
        if (object->inherits("TPersRect") && object->parent() && object->parent()->inherits("TQVideo"))
            where = QStringLiteral("TQVideo.PicturePos.%1").arg(key);

        if (isNested(p)) {
            if (value.IsMap()) {
                QObject* nested = p.read(object).value<QObject*>();
                if (!nested) return fail(keyNode, QStringLiteral("%1 is a reference, not a nested object").arg(where));
                return applyProperties(nested, value);
            }
            if (!value.IsScalar() && !value.IsNull()) return fail(value, QStringLiteral("%1 must name a component (or nil)").arg(where));
            if (!p.isWritable()) return fail(value, QStringLiteral("%1 is a nested object: give its properties as a map").arg(where));
            pending_.push_back({object, p, value.IsNull() ? QString() : text(value), file_, lineOf(value)});
            return true;
        }

        std::optional<QVariant> v = convert(p, value, where);
        if (!v) return false;
        if (!checkLines(object, key, value, where)) return false;
        if (!p.write(object, *v)) return fail(value, QStringLiteral("%1 cannot be set to this value").arg(where));
        if (const auto* check = dynamic_cast<const AuthoringCheck*>(object)) {
            if (const std::optional<PropertyProblem> problem = check->checkProperty(key)) {
                const bool atItem = problem->item >= 0 && value.IsSequence() && std::size_t(problem->item) < value.size();
                return fail(atItem ? value[std::size_t(problem->item)] : value, QStringLiteral("%1: %2").arg(where, problem->message));
            }
        }
        return true;
    }

    // A step whose text or item lines have a layout of their own (a fixed number of
    // characters, separators) says what is wrong with a line through its invokable
    // lineProblem(property, line); the load stops at that line.
    bool checkLines(QObject* object, const QString& key, const YAML::Node& value, const QString& where) {
        const QMetaObject* mo = object->metaObject();
        const int method = mo->indexOfMethod("lineProblem(QString,QString)");
        if (method < 0) return true;
        auto check = [&](const YAML::Node& line) {
            QString problem;
            mo->method(method).invoke(object, Qt::DirectConnection, Q_RETURN_ARG(QString, problem), Q_ARG(QString, key),
                                      Q_ARG(QString, line.IsNull() ? QString() : text(line)));
            return problem.isEmpty() || fail(line, QStringLiteral("%1: %2").arg(where, problem));
        };
        if (value.IsSequence()) {
            for (const YAML::Node& line : value)
                if (!check(line)) return false;
            return true;
        }
        return !value.IsScalar() || check(value);
    }

    std::optional<QVariant> convert(const QMetaProperty& p, const YAML::Node& value, const QString& where) {
        const QMetaType type = p.metaType();
        auto bad = [&](const QString& expected) -> std::optional<QVariant> {
            fail(value, QStringLiteral("%1 expects %2").arg(where, expected));
            return std::nullopt;
        };
        if (p.isEnumType()) {
            if (!value.IsScalar()) return bad(QStringLiteral("one of its names"));
            const QMetaEnum e = p.enumerator();
            bool ok = false;
            const int v = e.keyToValue(value.Scalar().c_str(), &ok);
            if (!ok) {
                QStringList names;
                for (int i = 0; i < e.keyCount(); ++i) names << QString::fromLatin1(e.key(i));
                return bad(QStringLiteral("one of %1").arg(names.join(QStringLiteral(", "))));
            }
            return QVariant(v);
        }
        switch (type.id()) {
        case QMetaType::Int: {
            if (!value.IsScalar()) return bad(QStringLiteral("a whole number"));
            bool ok = false;
            const QString s = text(value).trimmed();
            const qlonglong v = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? s.mid(2).toLongLong(&ok, 16) : s.toLongLong(&ok, 10);
            if (!ok) return bad(QStringLiteral("a whole number"));
            const IntRange range = sensibleRange(where);
            if (v < range.low || v > range.high)
                return bad(QStringLiteral("a whole number from %1 to %2 (%3)").arg(range.low).arg(range.high).arg(QLatin1String(range.what)));
            return QVariant(int(v));
        }
        case QMetaType::Bool: {
            bool b = false;
            if (!value.IsScalar() || !YAML::convert<bool>::decode(value, b)) return bad(QStringLiteral("true or false"));
            return QVariant(b);
        }
        case QMetaType::QString:
            if (value.IsNull()) return QVariant(QString());
            if (!value.IsScalar()) return bad(QStringLiteral("text"));
            if (namesAFile(p) && !staysInside(text(value)))
                return bad(QStringLiteral("a file name inside the battery or data folder (no absolute path, no ..)"));
            return QVariant(text(value));
        case QMetaType::QStringList: {
            QStringList list;
            if (value.IsNull()) return QVariant(list);
            if (!value.IsSequence()) return bad(QStringLiteral("a list of lines"));
            for (const YAML::Node& item : value) {
                if (item.IsNull()) {
                    list << QString();
                    continue;
                }
                if (!item.IsScalar()) return bad(QStringLiteral("a list of lines"));
                list << text(item);
            }
            return QVariant(list);
        }
        case QMetaType::QImage: {
            if (value.IsNull()) return QVariant(QImage());
            if (!value.IsScalar()) return bad(QStringLiteral("a picture file name"));
            if (!staysInside(text(value))) return bad(QStringLiteral("a picture file name inside the battery folder (no absolute path, no ..)"));
            const QString path = QDir(folder_).filePath(text(value).replace(QLatin1Char('\\'), QLatin1Char('/')));
            QImage image(path);
            if (image.isNull()) {
                fail(value, QStringLiteral("%1: the picture %2 cannot be read").arg(where, path));
                return std::nullopt;
            }
            return QVariant(image);
        }
        default: break;
        }
        if (type == QMetaType::fromType<Color>()) {
            if (!value.IsScalar()) return bad(QStringLiteral("a colour name such as clRed or 0x00BBGGRR"));
            const auto c = Color::fromName(text(value));
            if (!c) return bad(QStringLiteral("a colour name such as clRed or 0x00BBGGRR"));
            return QVariant::fromValue(*c);
        }
        if (type == QMetaType::fromType<Font>()) {
            if (!value.IsMap()) return bad(QStringLiteral("a map such as {Name: Arial, Height: 19, Color: clRed, Bold: true}"));
            Font font;
            const QMetaObject& fm = Font::staticMetaObject;
            for (auto it = value.begin(); it != value.end(); ++it) {
                const int index = fm.indexOfProperty(it->first.as<std::string>("").c_str());
                if (index < 0) {
                    fail(it->first, QStringLiteral("a font has no property %1").arg(brief(it->first)));
                    return std::nullopt;
                }
                const QMetaProperty fp = fm.property(index);
                auto sub = convert(fp, it->second, QStringLiteral("%1.%2").arg(where, text(it->first)));
                if (!sub) return std::nullopt;
                fp.writeOnGadget(&font, *sub);
            }
            return QVariant::fromValue(font);
        }
        return bad(QStringLiteral("a value of a kind battery files cannot give"));
    }

    const ClassRegistry& registry_;
    ControlForm& form_;
    QString folder_;
    LoadBudget& budget_;
    // The form's components by name, as they are made: a battery of thousands of steps
    // looks each name up at once.
    QHash<QString, QObject*> components_;
    QString file_;
    LoadError* error_ = nullptr;
    std::vector<PendingReference> pending_;
    QHash<QString, QString> described_;  // component name -> the file:line that created it
};

// What each edition's own constructor does beyond its stored description.
void constructEdition(const QString& edition, ControlForm& form) {
    if (edition == QLatin1String("TControlFormDemoOnly")) {
        if (auto* nav = qobject_cast<TQWinControl*>(form.component(QStringLiteral("WinControl")))) {
            nav->Start = QStringLiteral("TIntroductoryForm");
            nav->Demo = QStringLiteral("TIntroductoryForm1");
            nav->Exit = QStringLiteral("TExitForm");
            nav->Korvandi = QStringLiteral("TQuorvatOnlyForm");
        }
    }
}

}  // namespace

BatteryLoader::BatteryLoader(const ClassRegistry& registry) : registry_(registry) {}

std::unique_ptr<ControlForm> BatteryLoader::load(const QString& folder, const QString& edition, LoadError& error) const {
    try {
        return loadEdition(folder, edition, error);
    } catch (const std::bad_alloc&) {
        // Whatever the files hold, a battery that cannot be held is an authoring error.
        error = {folder, 0, QStringLiteral("the battery is too large to load: the memory ran out")};
        return nullptr;
    }
}

namespace {

// The chain of editions from the base down to `edition`, or false with the file and line
// that break it (a base that is missing, or an 'inherits' that closes a circle).
bool inheritanceChain(std::map<QString, EditionFile>& editions, const QString& edition, std::vector<QString>& chain, LoadError& error) {
    chain.clear();
    for (QString e = edition; !e.isEmpty(); e = editions[e].inherits) {
        if (const auto at = std::find(chain.begin(), chain.end(), e); at != chain.end()) {
            // The file whose 'inherits' closes the circle.
            const EditionFile& closing = editions[chain.back()];
            QStringList through;
            for (auto it = at + 1; it != chain.end(); ++it) through << brief(*it);
            error = {closing.path, keyLine(closing.root, "inherits"),
                     through.isEmpty() ? QStringLiteral("edition %1 inherits from itself").arg(brief(e))
                                       : QStringLiteral("edition %1 inherits from itself through %2").arg(brief(e), through.join(QStringLiteral(", ")))};
            return false;
        }
        if (!editions.count(e)) {
            const EditionFile& child = editions[chain.back()];
            error = {child.path, lineOf(child.root["inherits"]), QStringLiteral("the base edition %1 is not in the battery folder").arg(brief(e))};
            return false;
        }
        chain.push_back(e);
    }
    std::reverse(chain.begin(), chain.end());
    return true;
}

}  // namespace

std::unique_ptr<ControlForm> BatteryLoader::loadEdition(const QString& folder, const QString& edition, LoadError& error) const {
    std::map<QString, EditionFile> editions;
    LoadBudget budget;
    if (!readEditions(folder, editions, budget, error)) return nullptr;
    if (!editions.count(edition)) {
        QStringList known;
        for (const auto& [name, f] : editions) known << brief(name);
        error = {folder, 0, QStringLiteral("no battery file describes edition %1 (found: %2)").arg(brief(edition), known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", ")))};
        return nullptr;
    }
    std::vector<QString> chain;
    if (!inheritanceChain(editions, edition, chain, error)) return nullptr;

    auto form = std::make_unique<ControlForm>(edition);
    Builder builder(registry_, *form, folder, budget);
    for (const QString& e : chain) {
        try {
            if (!builder.applyFile(editions[e], error)) return nullptr;
        } catch (const YAML::Exception& ex) {
            error = {builder.currentFile(), ex.mark.line + 1, QString::fromStdString(ex.msg)};
            return nullptr;
        }
    }
    if (!builder.resolveReferences(error)) return nullptr;
    for (const QString& e : chain) constructEdition(e, *form);
    return form;
}

QString BatteryLoader::defaultEdition(const QString& folder, LoadError& error) {
    try {
        std::map<QString, EditionFile> editions;
        LoadBudget budget;
        if (!readEditions(folder, editions, budget, error)) return QString();
        if (editions.count(QStringLiteral("TControlFormDemoOnly"))) return QStringLiteral("TControlFormDemoOnly");
        QSet<QString> bases;
        for (const auto& [name, f] : editions) bases.insert(f.inherits);
        QStringList leaves;
        for (const auto& [name, f] : editions)
            if (!bases.contains(name)) leaves << name;
        if (leaves.size() == 1) return leaves.first();
        if (leaves.isEmpty() && !editions.empty()) {
            // Every edition is another's base: they inherit in a circle, which the chain names.
            std::vector<QString> chain;
            if (!inheritanceChain(editions, editions.begin()->first, chain, error)) return QString();
        }
        for (QString& leaf : leaves) leaf = brief(leaf);
        error = {folder, 0, leaves.isEmpty() ? QStringLiteral("the battery folder holds no edition")
                                             : QStringLiteral("the battery folder holds several editions (%1): name one with --edition").arg(leaves.join(QStringLiteral(", ")))};
    } catch (const std::bad_alloc&) {
        error = {folder, 0, QStringLiteral("the battery is too large to load: the memory ran out")};
    }
    return QString();
}
