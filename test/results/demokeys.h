#pragma once
// The demonstration key pair for the results tests: the built-in public key text and its
// private half kept as test data.

#include "results/privatekey.h"

#include <QString>
#include <gtest/gtest.h>

inline QString demoPrivateKeyPath() {
    return QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/results/data/demo-private-key-NOT-FOR-REAL-USE.pem");
}

inline RsaPrivateKey demoPrivateKey() {
    ErrorOr<RsaPrivateKey> key = RsaPrivateKey::fromPemFile(demoPrivateKeyPath());
    EXPECT_TRUE(key.ok()) << key.error().toStdString();
    return std::move(key).value();
}
