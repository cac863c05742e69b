// tessivolta-tool keygen: a new results key pair. It prints what gives a station the public
// key: the "[results]" line and the "public_key=<key text>" line of station.ini (a file
// with a [results] section already takes just the second). The private key is
// written as PEM, readable only by its owner, and never over an existing file: losing it
// loses every result.

#include "subcommand.h"

#include "results/atomicfile.h"
#include "results/privatekey.h"
#include "results/resultskey.h"

#include <QFileInfo>

#include <openssl/crypto.h>

int runKeygen(const QStringList& args) {
    QString path = QStringLiteral("tessivolta-private-key.pem");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            path = args[++i];
        } else {
            err() << "usage: tessivolta-tool keygen [--out PRIVATE.pem]\n";
            return 2;
        }
    }
    if (QFileInfo::exists(path)) {
        err() << "keygen: \"" << path << "\" already exists; choose another file name\n";
        return 1;
    }

    ErrorOr<RsaPrivateKey> key = RsaPrivateKey::generate();
    if (!key) {
        err() << "keygen: " << key.error() << "\n";
        return 1;
    }
    ErrorOr<QByteArray> publicText = key.value().publicKeyString();
    ErrorOr<QByteArray> pem = key.value().toPem();
    if (!publicText || !pem) {
        err() << "keygen: " << (publicText ? pem.error() : publicText.error()) << "\n";
        return 1;
    }
    auto written = writeFileAtomically(path, pem.value(), 0600);
    OPENSSL_cleanse(pem.value().data(), size_t(pem.value().size()));
    if (!written) {
        err() << "keygen: " << written.error() << "\n";
        return 1;
    }
    out() << "[results]\n" << ResultsKeyName << "=" << publicText.value() << "\n";
    err() << "Private key written to " << path << ". Keep it safe: only it opens the result files.\n"
          << "Put the lines above into the station's station.ini (under an existing [results], the second only).\n";
    return 0;
}
