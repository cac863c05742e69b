#pragma once
// The runs of a session's steps, read from its log: when each step was entered ("Go to
// frame"), whether it ran to its own end or was cut off (the operator's menu or pause, a
// hold that ended in the menu, the end of a log whose session never ended), and which run
// wrote each results line (the log echoes every results line where it was written).

#include "study.h"

// Fills `session.runs` and each results line's run and completeness. Without a log, a
// step's run counts up each time one of its keys comes again, and completeness is unknown.
void assignRuns(StudySession& session);

// The "Held" line of a step held while the operator's password form was open: the step and
// how long, in milliseconds; false for any other line.
bool parseHold(const QString& text, QString& step, qint64& ms);
