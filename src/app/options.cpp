/*
 * Turns the station program's command-line arguments into the fields of Options and supplies the
 * usage text. parse reads the arguments once, left to right. Each flag sets a field, and each
 * option that needs a value takes the next argument through a shared helper. A bad value, an
 * unknown option or a help request stops at once with false, and fields already set stay as they
 * are. Once every argument is read, cross-checks refuse options that only belong to headless runs.
 */
#include "options.h"

#include "host/inputscript.h"

#include <QRegularExpression>

QString Options::usage() {
    return QStringLiteral(
        "usage: tessivolta [--battery DIR] [--edition NAME] [--data-dir DIR] [--config FILE] [--windowed]\n"
        "                  [--log FILE|-]\n"
        "       tessivolta --headless [--battery DIR] [--edition NAME] [--data-dir DIR] [--config FILE]\n"
        "                  [--size WxH] [--input FILE] [--subject idle|random[:SEED]] [--run-for SECONDS]\n"
        "                  [--log FILE|-] [--results FILE|-] [--screenshot MS:FILE ...] [--real-time]\n"
        "In the window, --screenshot grabs the screen MS real milliseconds after start, --run-for\n"
        "closes the program after that many real seconds and --log writes the session log as it goes.\n"
        "A headless run with --real-time lets its virtual time keep pace with the clock and serves\n"
        "the control link; once the battery has nothing left to do it waits for the control computer\n"
        "until --run-for ends it.\n"
        "--core-dumps (for developers) lets a crash leave a core dump and a debugger of the same\n"
        "user attach; a core holds the station's secrets and the session's results, so without it\n"
        "the station allows neither.\n");
}

bool Options::parse(const QStringList& args, QString& error) {
    // Takes the argument after the option as its value by moving i past it, so the loop's own
    // increment then lands on the next option. An option that comes last on the line fails with
    // "needs a value".
    auto value = [&](int& i, const QString& name, QString& out) {
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        out = args[++i];
        return true;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        QString v;
        if (a == QLatin1String("--headless")) {
            headless = true;
        } else if (a == QLatin1String("--real-time")) {
            realTime = true;
        } else if (a == QLatin1String("--core-dumps")) {
            coreDumps = true;
        } else if (a == QLatin1String("--windowed")) {
            windowed = true;
        } else if (a == QLatin1String("--battery")) {
            // A repeated option keeps its last value, since each occurrence overwrites the field.
            if (!value(i, a, batteryDir)) return false;
        } else if (a == QLatin1String("--edition")) {
            if (!value(i, a, edition)) return false;
        } else if (a == QLatin1String("--data-dir")) {
            if (!value(i, a, dataDir)) return false;
        } else if (a == QLatin1String("--config")) {
            if (!value(i, a, configFile)) return false;
        } else if (a == QLatin1String("--input")) {
            if (!value(i, a, inputFile)) return false;
        } else if (a == QLatin1String("--log")) {
            if (!value(i, a, logTarget)) return false;
        } else if (a == QLatin1String("--results")) {
            if (!value(i, a, resultsTarget)) return false;
        } else if (a == QLatin1String("--size")) {
            if (!value(i, a, v)) return false;
            // Width and height each take 2 to 5 digits, so 1024x768 passes while 8x600, 1024X768
            // or 1024x768+0 are refused. A value such as 00x00 still matches and gives a zero
            // size.
            const auto m = QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(v);
            if (!m.hasMatch()) {
                error = QStringLiteral("--size takes WIDTHxHEIGHT in pixels, e.g. 1024x768");
                return false;
            }
            size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if (a == QLatin1String("--subject")) {
            if (!value(i, a, v)) return false;
            if (v == QLatin1String("idle")) {
                // idle clears any seed an earlier --subject set, so the last --subject on the line
                // wins.
                randomSubject.reset();
            } else if (v == QLatin1String("random")) {
                // Plain random uses seed 1, so it behaves the same as random:1.
                randomSubject = 1;
            } else if (v.startsWith(QLatin1String("random:"))) {
                bool ok = false;
                // mid(7) skips the "random:" prefix. The rest must parse as an unsigned 32-bit
                // number, so "random:" with nothing after it, or a negative or too-large value, is
                // refused.
                const quint32 seed = v.mid(7).toUInt(&ok);
                if (!ok) {
                    error = QStringLiteral("--subject random:SEED takes a whole number");
                    return false;
                }
                randomSubject = seed;
            } else {
                error = QStringLiteral("--subject takes idle or random[:SEED]");
                return false;
            }
        } else if (a == QLatin1String("--run-for")) {
            if (!value(i, a, v)) return false;
            bool ok = false;
            const double s = v.toDouble(&ok);
            // The negated comparison also refuses a NaN, which a plain s < 0 test would let
            // through.
            if (!ok || !(s >= 0)) {
                error = QStringLiteral("--run-for takes a number of seconds");
                return false;
            }
            // The bound is checked on the double before the conversion below, so an overlong or
            // infinite value gives this message instead of overflowing qint64.
            if (s * 1000 > double(MaxScriptMs)) {
                error = QStringLiteral("--run-for %1 is beyond the longest run the program can count (%2 seconds)")
                            .arg(v).arg(MaxScriptMs / 1000);
                return false;
            }
            // Fractions of a millisecond are truncated, so 1.2345 seconds becomes 1234 ms.
            runForMs = qint64(s * 1000);
        } else if (a == QLatin1String("--screenshot")) {
            if (!value(i, a, v)) return false;
            const int colon = v.indexOf(QLatin1Char(':'));
            bool ok = false;
            // colon > 0 needs at least one character before the colon. With no colon, or a leading
            // colon, ok stays false and the value is refused.
            const qint64 ms = colon > 0 ? v.left(colon).toLongLong(&ok) : 0;
            // colon + 1 >= v.size() refuses an empty file name, as in "1500:". The file name is
            // everything after the first colon, so it may itself contain colons.
            if (!ok || ms < 0 || ms > MaxScriptMs || colon + 1 >= v.size()) {
                error = QStringLiteral("--screenshot takes MS:FILE, e.g. 1500:welcome.png");
                return false;
            }
            // Unlike the other options, screenshots accumulate: one entry per --screenshot, in the
            // order given.
            screenshots.emplace_back(ms, v.mid(colon + 1));
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // false with an empty error marks a help request; every failure below carries a
            // message, so the two can be told apart.
            error = QString();
            return false;
        } else {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    }
    // These checks run after all arguments are read, so --headless may come anywhere on the line.
    // randomSubject tests whether the optional is set, not its value, so random:0 also counts.
    if (!headless && (!inputFile.isEmpty() || randomSubject)) {
        error = QStringLiteral("--input and --subject belong to --headless runs");
        return false;
    }
    if (!headless && realTime) {
        error = QStringLiteral("--real-time belongs to --headless runs");
        return false;
    }
    return true;
}
