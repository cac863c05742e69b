#pragma once
// The rules of the two operator forms that frame a supervised session, apart from any window:
// the initial form (subject ID and session number) and the debriefing form (where the
// package goes, who the operator was, why tests were restarted, comments) and the
// "debrief.txt" it writes. The Qt dialogs and the scripted answers of headless runs both
// go through these rules.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sessionforms {

// A field as typed, fit for a one-line record: every line break (CR LF counting as one) and
// every other control character becomes a space, so no field can add or split a line of
// "debrief.txt", a marker or a log line, and readers of those files need no change.
QString oneLine(const QString& typed);

// ---- the initial form ("TIniForm") ----------------------------------------------------------

// The session numbers offered, in order; the index of the chosen one is the control mode.
const QStringList& sessionNumbers();
// What the operator is told when the answers cannot start a session; empty when they can.
QString checkInitial(const QString& subject, const QString& sessionNumber);
// The package a session is saved to by default: `folder`, then the marker
// (subject "-" session) and ".pmb".
QString defaultPackagePath(const QString& folder, const QString& marker);

// ---- the debriefing form ("TFinalFrm") ------------------------------------------------------

inline constexpr int kRestartRows = 12;
// The reasons a restarted test may be given, in the order offered.
const QStringList& restartReasons();
// The form's height in pixels for this many restarted tests.
int finalFormHeight(int restartedCount);

struct Restart {
    QString testName;
    QString reason;  // empty until one of restartReasons() is chosen
};
struct Debriefing {
    QString packagePath;
    QString comments;
    QString operatorId;
    std::vector<Restart> restarts;
};
struct Problem {
    QString message;  // shown with the caption "Error"
    QString focus;    // the field that gets the focus ("reason0", "edID")
};
// The first thing that keeps the form open: a restarted test without a reason, then an
// empty operator's ID.
std::optional<Problem> checkFinal(const Debriefing& d);
// The text of "debrief.txt": one line per field, each field made oneLine().
QByteArray debriefText(const Debriefing& d);

}  // namespace sessionforms
