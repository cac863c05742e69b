#pragma once
// What can be read of an encoded results or log file that was cut short or damaged on its
// way (an interrupted copy, a bad sector): every whole line before the cut, and which of
// them hold bytes that no session writes. The format has no checksum; a block damaged in
// the ciphertext decrypts to random bytes, and those are what marks a line as damaged.

#include "results/erroror.h"
#include "results/privatekey.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

struct RecoveredLines {
    QStringList lines;         // every whole line, damaged ones included
    std::vector<bool> damaged;  // per line: it holds bytes no session writes
    bool cutShort = false;     // the text ends inside a line: the file was cut

    int damagedCount() const;
    // The problem in a sentence ("cut short after 120 lines; 1 damaged line"), or empty.
    QString problem() const;
};

// Whether a decoded line holds what no session writes: invalid UTF-8, NUL or another
// control character (a tab and a line feed inside a value are the session's own).
bool isDamagedLine(const QByteArray& line);

// The lines of the decrypted text of an encoded file.
RecoveredLines recoverLines(const QByteArray& plain);

// Opens an encoded file with the private key and recovers its lines. Fails when it is no
// encoded file, its key block does not open with this key, or nothing in it decodes (a
// text of nothing but damage is a key that is not this file's).
ErrorOr<RecoveredLines> readEncodedFile(const QByteArray& file, const RsaPrivateKey& key);

// A damaged line as it can be shown: the bytes no session writes as \xNN.
QString showDamaged(const QString& line);
