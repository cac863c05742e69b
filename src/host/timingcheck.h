#pragma once
// The session log's timing self-check: one line per step, written as the next step begins,
// saying how punctual the station's timers were while the step ran, how long the interface
// thread waited for a processor and how long the step's stimuli took to reach the screen.
// A researcher reading the log can tell a session whose times can be trusted from one run on
// a choked machine. Virtual time writes none.

#include "engine/scheduler.h"

#include <QString>
#include <vector>

// "Timing of \"VDSprac\": 212 timers, 3 more than 2 ms late, the worst 14.2 ms late at
// 09:03:12.345; the interface thread waited 85.0 ms for a processor; 20 stimuli on screen
// 0.8 ms (median), 1.9 ms (p99), at most 2.3 ms after they were shown."
// `onsetLagsUs`: how long after being shown each of the step's stimuli reached the screen.
QString timingCheckLine(const QString& step, const TimingReport& report, std::vector<qint64> onsetLagsUs = {});

// "Stimulus on screen 1.3 ms after it was shown."
QString stimulusOnScreenLine(qint64 lagUs);
