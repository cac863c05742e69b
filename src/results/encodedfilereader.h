#pragma once
// Reads an encoded result file back into its lines with the private key: the way the
// station's owner opens "results.pmtxt" and "testlog.txt".

#include "results/erroror.h"
#include "results/privatekey.h"

#include <QByteArray>
#include <QStringList>

// The lines of an encoded file (UTF-8), or why they cannot be read: not an encoded file,
// cut short or damaged, or made for another key.
ErrorOr<QStringList> decodeEncodedFile(const QByteArray& file, const RsaPrivateKey& key);

// The decrypted text of an encoded file as it is, the filling spaces of its last block
// included: for readers that recover what they can of a file cut short (only its whole
// 16-byte blocks are decrypted) or damaged. Fails when it is not an encoded file or its key
// block does not open with this key.
ErrorOr<QByteArray> decryptEncodedText(const QByteArray& file, const RsaPrivateKey& key);
