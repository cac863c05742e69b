/*
 * Parses a headless run's input script line by line into timed input events and untimed answers
 * for message boxes and dialogs. words splits a line, keeping quoted spaces, and parse checks each
 * line against its kind, stopping at the first bad one with "line N: message" in error. A touch
 * becomes a Down and an Up 50 ms later, and all events are then stably sorted by time.
 */
#include "inputscript.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Splits a line into words; a value in double quotes (name="AB 12") keeps its spaces.
// `unclosed` tells of a quote left open at the end of the line.
QStringList words(const QString& line, bool& unclosed) {
    // Quote characters are dropped and only toggle quoting; they also mark a word as present, so
    // "" yields an empty word. Example: name="AB 12" gives the single word name=AB 12.
    QStringList out;
    QString cur;
    bool quoted = false, any = false;
    for (QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any) out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out << cur;
    unclosed = quoted;
    return out;
}

bool percentValue(const QString& s, double& v) {
    bool ok = false;
    v = s.toDouble(&ok);
    // Both ends are allowed: "0" and "100" pass, "100.5" and "abc" fail.
    return ok && v >= 0 && v <= 100;
}

}  // namespace

std::optional<QKeyCombination> scriptKey(const QString& name) {
    const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
    // A sequence of more than one key combination, or a name Qt does not know, is refused.
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown) return std::nullopt;
    return seq[0];
}

bool InputScript::parse(const QString& text, QString& error) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        QString line = lines[n].trimmed();
        // A # starts a comment only at the start of the trimmed line.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        auto fail = [&](const QString& message) {
            error = QStringLiteral("line %1: %2").arg(lineNo).arg(message);
            return false;
        };
        bool unclosed = false;
        QStringList w = words(line, unclosed);
        if (w.isEmpty()) continue;
        if (w[0] == QLatin1String("dialog") || w[0] == QLatin1String("message")) {
            ScriptedDialogs::Answer a;
            if (w[0] == QLatin1String("message")) {
                static const QMap<QString, MessageAnswer> names{{QStringLiteral("yes"), MessageAnswer::Yes},
                                                                {QStringLiteral("no"), MessageAnswer::No},
                                                                {QStringLiteral("cancel"), MessageAnswer::Cancel},
                                                                {QStringLiteral("ok"), MessageAnswer::Ok}};
                // The answer word is matched case-blind and must stand alone: "message Yes" is
                // accepted, "message yes now" is not.
                if (w.size() != 2 || !names.contains(w[1].toLower())) return fail(QStringLiteral("expected: message yes|no|cancel|ok"));
                a.message = names.value(w[1].toLower());
            } else {
                // An open quote is refused here only; a message line is already held to exactly
                // two words.
                if (unclosed) return fail(QStringLiteral("a quote (\") is opened and not closed"));
                if (w.size() < 3) return fail(QStringLiteral("expected: dialog CLASS RESULT [name=value ...]"));
                a.formClass = w[1];
                const QString r = w[2].toLower();
                bool ok = false;
                if (r == QLatin1String("ok")) a.result = modal::Ok;
                else if (r == QLatin1String("cancel")) a.result = modal::Cancel;
                else a.result = r.toInt(&ok);
                if (r != QLatin1String("ok") && r != QLatin1String("cancel") && !ok)
                    return fail(QStringLiteral("the result of a dialog is ok, cancel or a number, not \"%1\"").arg(w[2]));
                for (int i = 3; i < w.size(); ++i) {
                    const int eq = w[i].indexOf(QLatin1Char('='));
                    // A word without '=' or with an empty name is refused; an empty value is
                    // allowed, and a name given twice keeps the last value.
                    if (eq <= 0) return fail(QStringLiteral("expected name=value, not \"%1\"").arg(w[i]));
                    a.fields[w[i].left(eq)] = w[i].mid(eq + 1);
                }
            }
            answers.push_back(a);
            continue;
        }
        bool ok = false;
        const qint64 at = w[0].toLongLong(&ok);
        if (!ok || at < 0) return fail(QStringLiteral("a line starts with the virtual time in ms, or with dialog or message"));
        // The cap leaves room for a touch's release 50 ms later, so that time too fits in an int.
        if (at > MaxScriptMs) return fail(QStringLiteral("the virtual time %1 ms is beyond the last the program can count (%2 ms)").arg(w[0]).arg(MaxScriptMs));
        if (w.size() < 2) return fail(QStringLiteral("an event is missing after the time"));
        const QString kind = w[1];
        InputEvent e;
        e.atMs = at;
        e.line = lineNo;
        if (kind == QLatin1String("touch") || kind == QLatin1String("down") || kind == QLatin1String("move")) {
            double x = 0, y = 0;
            if (w.size() != 4 || !percentValue(w[2], x) || !percentValue(w[3], y))
                return fail(QStringLiteral("%1 takes X and Y in percent of the window (0..100)").arg(kind));
            e.percent = QPointF(x, y);
            e.kind = kind == QLatin1String("move") ? InputEvent::Move : InputEvent::Down;
            events.push_back(e);
            if (kind == QLatin1String("touch")) {
                InputEvent up = e;
                up.kind = InputEvent::Up;
                // Being at + 50, the release may fall after events of later lines; the sort below
                // puts it in place.
                up.atMs = at + 50;
                events.push_back(up);
            }
        } else if (kind == QLatin1String("up")) {
            if (w.size() != 2) return fail(QStringLiteral("up takes nothing more"));
            e.kind = InputEvent::Up;
            events.push_back(e);
        } else if (kind == QLatin1String("key")) {
            if (w.size() != 3) return fail(QStringLiteral("key takes one key name, e.g. key F3 or key Ctrl+F1"));
            if (!scriptKey(w[2])) return fail(QStringLiteral("there is no key \"%1\" (Qt key names, e.g. F3, Escape, Ctrl+F1)").arg(w[2]));
            e.kind = InputEvent::Key;
            e.name = w[2];
            events.push_back(e);
        } else if (kind == QLatin1String("text")) {
            if (w.size() < 3) return fail(QStringLiteral("text takes a field number 0..3 and the text"));
            e.kind = InputEvent::Text;
            e.field = w[2].toInt(&ok);
            if (!ok || e.field < 0 || e.field > 3) return fail(QStringLiteral("text takes a field number 0..3"));
            // The text is cut from the raw line after the field number instead of taken from
            // words, so it keeps its inner spaces as typed: "120 text 2 Ab  c" gives "Ab  c".
            const int start = line.indexOf(w[2], line.indexOf(QLatin1String("text")) + 4) + w[2].size();
            e.name = line.mid(start).trimmed();
            events.push_back(e);
        } else {
            return fail(QStringLiteral("unknown event \"%1\" (touch, down, move, up, key, text)").arg(kind));
        }
    }
    // stable_sort keeps events at the same moment in script order. Example: "100 touch 50 50" then
    // "120 key F3" give a Down at 100, the key at 120 and an Up at 150.
    std::stable_sort(events.begin(), events.end(), [](const InputEvent& a, const InputEvent& b) { return a.atMs < b.atMs; });
    return true;
}
