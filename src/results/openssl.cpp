/*
 * Turns the oldest queued OpenSSL error into text and clears the rest of the queue.
 */
#include "results/openssl.h"

#include <openssl/err.h>

QString lastOpensslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}
