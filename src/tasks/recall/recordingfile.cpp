/*
 * Holds the helpers the recording steps share. isPlainFileName decides which names may be written.
 * ClearRecordingFile overwrites a named recording with the bytes of the Sounds\\Empty.wav
 * template. RecordInto starts recording only into a plain name, and wordsUpToBlank cuts a list at
 * its first empty entry. A refused name or a failed write is logged and shown in an error dialog.
 */
#include "recordingfile.h"

#include "engine/dialogs.h"
#include "results/atomicfile.h"

#include <QFile>

namespace {
const QString kEmptyTemplate = QStringLiteral("Sounds\\Empty.wav");

void showError(QBase* host, const QString& text) {
    host->Log(text);
    host->dialogs().message(text, QStringLiteral("Error"), MessageIcon::Error, MessageButtons::Ok);
}

void refuseName(QBase* host, const QString& name) {
    showError(host, QStringLiteral("The recording name \"%1\" is not a plain file name; nothing is recorded into it.").arg(name));
}
}  // namespace

bool isPlainFileName(const QString& name) {
    // An empty or whitespace-only name is refused.
    if (name.trimmed().isEmpty()) return false;
    // "rec1.wav" passes; "a/b.wav", "a\\b.wav" and "C:x.wav" are refused here, and "a..b.wav"
    // below.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))) return false;
    return !name.contains(QStringLiteral(".."));
}

bool ClearRecordingFile(QBase* host, const QString& name) {
    if (!isPlainFileName(name)) {
        refuseName(host, name);
        return false;
    }
    // A missing template gives nullopt, and the error below follows without anything being
    // written.
    const std::optional<QString> templatePath = host->existingFile(kEmptyTemplate);
    QFile empty(templatePath.value_or(QString()));
    if (!templatePath || !empty.open(QIODevice::ReadOnly)) {
        showError(host, QStringLiteral("Empty not to be opend !"));
        return false;
    }
    // The whole template is read into memory and written as the new file's content.
    const QByteArray silence = empty.readAll();
    // Whole or not at all, and for the station's user alone like the recording that replaces it.
    if (!writeFileAtomically(host->newFilePath(name), silence)) {
        showError(host, QStringLiteral("out not to be opend !"));
        return false;
    }
    return true;
}

void RecordInto(QBase* host, const QString& name) {
    if (!isPlainFileName(name)) {
        refuseName(host, name);
        return;
    }
    host->RecordSound(name);
}

QStringList wordsUpToBlank(const QStringList& list) {
    QStringList words;
    for (const QString& line : list) {
        // {"a", "b", "", "c"} gives {"a", "b"}: everything after the first empty entry is dropped.
        if (line.isEmpty()) break;
        words << line;
    }
    return words;
}
