#pragma once
// The scripted input of a headless run: "<virtual ms> <event>" per line (touch, down, move,
// up, key, text), and untimed answers for modal windows (dialog ..., message ...). Blank
// lines and # comments are ignored.

#include "scripteddialogs.h"

#include <QKeyCombination>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

// The latest virtual moment a script or a run may name: the program's timers count whole
// milliseconds in an int.
inline constexpr qint64 MaxScriptMs = 2147483647 - 50;  // a touch's release comes 50 ms later

// The key a script names (Qt key names, modifiers as "Ctrl+F1"), or nothing.
std::optional<QKeyCombination> scriptKey(const QString& name);

struct InputEvent {
    enum Kind { Down, Move, Up, Key, Text };
    qint64 atMs = 0;
    Kind kind = Down;
    QPointF percent;  // for Down/Move: position in percent of the window
    QString name;     // key name or field text
    int field = 0;
    int line = 0;
};

struct InputScript {
    std::vector<InputEvent> events;  // in time order; a touch is a Down and an Up 50 ms later
    std::vector<ScriptedDialogs::Answer> answers;

    // Parses `text`; on a bad line returns false with "line N: message" in `error`.
    bool parse(const QString& text, QString& error);
};
