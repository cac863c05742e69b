#pragma once
// The station's results key: the public key every encoded result file and session journal
// is made for. A station has none until its settings name one (results/public_key): a key
// text made by `tessivolta-tool keygen`, or the word "demo" for the demonstration key,
// whose private half is test data and which is therefore only for tests and demonstrations.

#include "results/erroror.h"

#include <QByteArray>
#include <QString>

inline constexpr char ResultsKeySetting[] = "results/public_key";
inline constexpr char ResultsKeyName[] = "public_key";  // its key in the [results] section
inline constexpr char DemonstrationKeyWord[] = "demo";

// The key text for a results/public_key setting ("demo" gives the demonstration key), or
// the message the station shows when it cannot open a supervised session with it.
ErrorOr<QByteArray> resultsKeyFromSetting(const QString& setting);

// Why `keyText` cannot encode results (none set, or it does not load), or an empty text
// when it can.
QString resultsKeyProblem(const QByteArray& keyText);

bool isDemonstrationKey(const QByteArray& keyText);

// The first line of every session log encoded for the demonstration key.
QString demonstrationKeyNotice();
