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
