/*
 * Turns the decrypted text of a results or log file into lines, telling which are damaged and
 * whether the file was cut short. readEncodedFile decrypts, recoverLines splits on CRLF and marks
 * each line, and problem and showDamaged give the words and the printable form the decode command
 * prints. A line counts as damaged when its bytes hold control characters other than tab and
 * newline, are not valid UTF-8, or decode to C1 controls.
 */
#include "recovered.h"

#include "results/encodedfilereader.h"

#include <QStringDecoder>

#include <algorithm>

int RecoveredLines::damagedCount() const { return int(std::count(damaged.begin(), damaged.end(), true)); }

QString RecoveredLines::problem() const {
    QStringList parts;
    // For example, "cut short after 12 whole lines; 1 damaged line".
    if (cutShort) parts << QStringLiteral("cut short after %1 whole lines").arg(lines.size());
    if (const int n = damagedCount()) parts << QStringLiteral("%1 damaged %2").arg(n).arg(n == 1 ? "line" : "lines");
    return parts.join(QStringLiteral("; "));
}

bool isDamagedLine(const QByteArray& line) {
    for (const char c : line) {
        const auto b = uchar(c);
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7f) return true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    if (utf8.hasError()) return true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9f) return true;  // C1 control characters
    return false;
}

RecoveredLines recoverLines(const QByteArray& plain) {
    RecoveredLines r;
    const qsizetype end = plain.lastIndexOf("\r\n");
    // Everything after the last CRLF, or the whole text when there is none.
    const QByteArray tail = plain.mid(end < 0 ? 0 : end + 2);
    // The last block is filled with spaces after the last line end; anything else there is
    // the start of a line the file lost.
    r.cutShort = tail.size() >= 16 || tail.count(' ') != tail.size();
    // Only text up to the last CRLF is split, so text with no CRLF yields no lines; each line
    // excludes its CRLF.
    for (qsizetype start = 0; end >= 0 && start <= end;) {
        const qsizetype lineEnd = plain.indexOf("\r\n", start);
        const QByteArray line = plain.mid(start, lineEnd - start);
        r.damaged.push_back(isDamagedLine(line));
        r.lines.append(QString::fromUtf8(line));
        start = lineEnd + 2;
    }
    return r;
}

ErrorOr<RecoveredLines> readEncodedFile(const QByteArray& file, const RsaPrivateKey& key) {
    const ErrorOr<QByteArray> plain = decryptEncodedText(file, key);
    if (!plain) return ErrorOr<RecoveredLines>::failure(plain.error());
    RecoveredLines r = recoverLines(plain.value());
    // The ciphertext starts on a 16-byte boundary, so a file that does not end on one lost
    // part of its last block.
    if ((file.size() - plain.value().size()) % 16 != 0) r.cutShort = true;
    // With no lines, the key is refused only when the text was cut short and its first 64 bytes
    // look damaged; with lines, only when every line is damaged, so one readable line is enough to
    // go on.
    const bool nothingReadable = r.lines.isEmpty() ? r.cutShort && isDamagedLine(plain.value().left(64))
                                                   : r.damagedCount() == r.lines.size();
    if (nothingReadable)
        return ErrorOr<RecoveredLines>::failure(QStringLiteral("The text does not decode with this key; the file may be damaged"));
    return r;
}

QString showDamaged(const QString& line) {
    QString shown;
    for (const QChar c : line) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t') || (u >= 0x7f && u <= 0x9f) || u == 0xfffd)
            shown += QStringLiteral("\\x%1").arg(u == 0xfffd ? QStringLiteral("??") : QString::number(u, 16).rightJustified(2, QLatin1Char('0')));
        else
            shown += c;
    }
    return shown;
}
