#pragma once
// The session log's timing self-check: one line per step, written as the next step begins,
// saying how punctual the station's timers were while the step ran and how long the
// interface thread waited for a processor. A researcher reading the log can tell a session
// whose times can be trusted from one run on a choked machine. Virtual time writes none.

#include "engine/scheduler.h"

#include <QString>

// "Timing of \"VDSprac\": 212 timers, 3 more than 2 ms late, the worst 14.2 ms late at
// 09:03:12.345; the interface thread waited 85.0 ms for a processor."
QString timingCheckLine(const QString& step, const TimingReport& report);
