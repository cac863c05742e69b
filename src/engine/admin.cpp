/*
 * Holds the operator menu's slots, each a step and a caption. It shows the usable slots as a
 * two-column grid of buttons and starts a chosen slot's step in place of whatever is running.
 * Out-of-range indices read as empty and writes to them are dropped. JumpTo records each allowed
 * jump in restarted_, and Reset clears that record for a new session.
 */
#include "admin.h"

#include "sender.h"

namespace {
bool inRange(int index) { return index >= 0 && index < TQAdmin::kEntries; }
}  // namespace

TQFrameBase* TQAdmin::FrameAt(int index) const { return inRange(index) ? frames_[size_t(index)].data() : nullptr; }

QString TQAdmin::NameAt(int index) const { return inRange(index) ? names_[size_t(index)] : QString(); }

void TQAdmin::setFrameAt(int index, TQFrameBase* frame) {
    if (inRange(index)) frames_[size_t(index)] = frame;
}

void TQAdmin::setNameAt(int index, const QString& name) {
    if (inRange(index)) names_[size_t(index)] = name;
}

bool TQAdmin::WasRestarted(int index) const { return inRange(index) && restarted_[size_t(index)]; }

void TQAdmin::Reset() { restarted_.fill(false); }

PercentRect TQAdmin::MenuCell(int index) {
    // Column is index / 9 and row is index % 9. For example, index 10 gives c = 1 and r = 1, so
    // the cell spans 55..90 across and 16..24 down, in percent.
    const int c = index / 9, r = index % 9;
    return {45 * c + 10, 10 * r + 6, 45 * c + 45, 10 * r + 14};
}

void TQAdmin::DoRun() {
    TQFrame::DoRun();
    const bool open = host()->IsSessionOpen();
    for (int i = 0; i < kEntries; ++i) {
        // Follows the rule in EntryAvailable, but a slot without a caption is also hidden.
        if (!frames_[size_t(i)] || names_[size_t(i)].isEmpty() || (i != 0 && !open)) continue;
        host()->SetButton(i, names_[size_t(i)], MenuCell(i), Handler(this, [this](QObject* s) { JumpTo(senderTag(s)); }),
                          -1, colors::Black);
    }
}

bool TQAdmin::EntryAvailable(QBase* host, int index) const {
    return host && FrameAt(index) && (index == 0 || host->IsSessionOpen());
}

void TQAdmin::JumpTo(int index) { JumpTo(host(), index); }

void TQAdmin::JumpTo(QBase* host, int index) {
    if (!EntryAvailable(host, index)) return;
    TQFrameBase* frame = FrameAt(index);
    // Set only after the availability check passes, so a refused jump leaves WasRestarted false.
    restarted_[size_t(index)] = true;
    host->Log(QStringLiteral("Operator's interventon."));
    // The menu does not finish: the chosen chain replaces it, and the return stack is left
    // as it is.
    EnterStep(host, frame, Handler(), false);
}
