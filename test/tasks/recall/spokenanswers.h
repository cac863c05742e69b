#pragma once
// A host on virtual time for the spoken-answer steps: every narration they name exists as a
// short silent file, the silent recording template is in place, and the recordings they make
// can be read back.

#include "support/hostfixture.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <sndfile.h>

class SpokenAnswersTest : public HostTest {
protected:
    // Narration lengths, ms: what the timelines below are built from.
    static constexpr int kEmptyMs = 200;

    SpokenAnswersTest() {
        QDir(dataDir()).mkpath(QStringLiteral("Sounds"));
        writeSilentWav(dataPath(QStringLiteral("Sounds/Empty.wav")), kEmptyMs);
    }
    // A silent narration file of `ms` under the battery name `name` ("Sounds\x.wav").
    void sound(const QString& name, int ms) { writeSilentWav(dataPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))), ms); }

    // The length of a recording in the data folder in ms, none when it is missing or no WAV.
    std::optional<double> recordedMs(const QString& name) const {
        SF_INFO info{};
        SNDFILE* f = sf_open(QFile::encodeName(dataPath(name)).constData(), SFM_READ, &info);
        if (!f) return std::nullopt;
        sf_close(f);
        return 1000.0 * double(info.frames) / info.samplerate;
    }
    // Whether the file holds exactly the silent template (it was reset and nothing recorded).
    bool isSilentTemplate(const QString& name) const { return bytes(name) == bytes(QStringLiteral("Sounds/Empty.wav")); }
    QByteArray bytes(const QString& name) const {
        QFile f(dataPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Files the session log says were played or recorded, in order: "play 4.wav", "record rec1.wav".
    QStringList soundEvents() {
        QStringList out;
        for (const QString& line : log()) {
            if (line.startsWith(QStringLiteral("PlayFile: \""))) out << QStringLiteral("play ") + line.mid(11).chopped(2).section(QLatin1Char('\\'), -1);
            if (line.startsWith(QStringLiteral("RecordSound: \""))) out << QStringLiteral("record ") + line.mid(14).chopped(2);
        }
        return out;
    }
    // Message boxes that opened.
    QStringList messages() { return dialogs().shown().filter(QStringLiteral("message: ")); }
    // Runs `step` to its end (its NextFrame is none: the end is FrameFinished on an empty stack).
    void enter(TQFrameBase* step) {
        host().GoToFrame(step, Handler(step, [this](QObject*) { finishedAt = clock().nowMs(); }));
        start(step);
    }
    bool finished() const { return finishedAt >= 0; }
    qint64 finishedAt = -1;
};
