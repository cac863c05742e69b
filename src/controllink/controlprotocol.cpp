/*
 * Builds and parses the control link's wire messages. Helpers turn session numbers and menu
 * entries into one-byte commands and back, compute the challenge answer from the shared secret,
 * draw fair challenges and frame the station's messages with little-endian sizes.
 * StationReader::feed is the receiving side: it holds header bytes in pending_ across calls until
 * a message is complete. It then passes a file's contents straight through as FileData pieces,
 * counting fileRemaining_ down to FileEnd, so one reader must see a connection's bytes in order.
 */
#include "controlprotocol.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <numeric>

namespace controlwire {

namespace {

// Example: 65537 (0x00010001) becomes the bytes 01 00 01 00.
QByteArray littleEndian32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

}  // namespace

// Callers keep number within 0..9 and entry within 0..kMenuEntries-1, so the bytes stay within
// what sessionOfCommand and menuEntryOfCommand map back.
char sessionCommand(int number) { return char('0' + number); }
char menuCommand(int entry) { return char('a' + entry); }

std::optional<int> sessionOfCommand(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::nullopt;
}

std::optional<int> menuEntryOfCommand(char c) {
    if (c >= 'a' && c < 'a' + kMenuEntries) return c - 'a';
    return std::nullopt;
}

bool isValidSecret(const QByteArray& secret) {
    if (secret.size() != kSecretLength) return false;
    // char is compared as a signed byte here, so any byte from 0x80 up is negative and fails along
    // with the control characters.
    for (char c : secret)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

QByteArray answerFor(const QByteArray& secret, quint32 r) {
    QByteArray answer;
    answer.reserve(secret.size());
    for (char ch : secret) {
        // Going through qint8 makes a byte from 0x80 up negative, so its unsigned form lies near
        // 2^32. Example: 'A' (65) with r = 65537 gives 4259905, and 4259905 mod 255 = 130.
        const auto c = qint32(qint8(ch));
        const quint32 product = quint32(c) * r;  // wraps modulo 2^32, as the answer is defined
        answer.append(char(product % 255));
    }
    return answer;
}

bool isFairChallenge(quint32 r) {
    // Example: 65537 is fair. It is at least 0x10000 and at most 0xFFFFFFFF / 126 = 34087042, and
    // it leaves 2 modulo 3, 5 and 17, so it shares no factor with 255.
    return r >= kLowestChallenge && r <= kHighestChallenge && std::gcd(r, 255u) == 1;
}

quint32 drawChallenge() {
    // About half the range is fair: a few draws at most, as a rule one or two.
    for (;;) {
        // bounded excludes its upper bound, hence the + 1, so kHighestChallenge itself can be
        // drawn.
        const quint32 r = QRandomGenerator::system()->bounded(kLowestChallenge, kHighestChallenge + 1);
        if (isFairChallenge(r)) return r;
    }
}

QByteArray challengeMessage(quint32 r) { return QByteArray(1, kChallenge) + littleEndian32(r); }

QByteArray answerMessage(const QByteArray& secret, quint32 r) {
    const QByteArray answer = answerFor(secret, r);
    // The length byte is the answer's size, one byte per secret character.
    return QByteArray(1, kChallenge) + char(answer.size()) + answer;
}

// Numbers outside 0..9 are clamped, so 12 sends '9' and -1 sends '0'.
QByteArray acceptanceMessage(int sessionNumber) { return QByteArray(1, char('0' + qBound(0, sessionNumber, 9))); }

QByteArray failureReport(const QByteArray& text) {
    // Cut to 255 bytes so that the length fits its single byte.
    const QByteArray t = text.left(255);
    return QByteArray(1, kFailure) + char(quint8(t.size())) + t;
}

QByteArray fileHeader(const QByteArray& name, quint32 size) {
    // The name length is a single byte; QueueFile refuses names longer than kMaxNameLength before
    // it builds this header.
    return QByteArray(1, kFile) + char(quint8(name.size())) + name + littleEndian32(size);
}

std::vector<StationReader::Message> StationReader::feed(const QByteArray& bytes) {
    std::vector<Message> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (inFile_) {
            // Inside a file, bytes bypass pending_ and go out as FileData, up to what the
            // announced size still needs; whatever follows in the same buffer is read as new
            // messages.
            const qsizetype n = std::min<qsizetype>(fileRemaining_, bytes.size() - at);
            if (n > 0) {
                Message m(Message::FileData);
                m.data = bytes.mid(at, n);
                out.push_back(std::move(m));
                at += n;
                fileRemaining_ -= quint32(n);
            }
            if (fileRemaining_ == 0) {
                inFile_ = false;
                out.push_back(Message(Message::FileEnd));
            }
            continue;
        }
        // Header bytes are taken one at a time; each branch either waits for more with continue or
        // emits its message, after which pending_ is cleared.
        pending_.append(bytes[at++]);
        const auto need = [this](qsizetype n) { return pending_.size() >= n; };
        const char lead = pending_[0];
        if (lead == kChallenge) {
            // A challenge is '?' followed by the 4 bytes of r, five bytes in all.
            if (!need(5)) continue;
            Message m(Message::Challenge);
            m.challenge = qFromLittleEndian<quint32>(pending_.constData() + 1);
            out.push_back(m);
        } else if (lead >= '0' && lead <= '9') {
            Message m(Message::Accepted);
            m.sessionNumber = lead - '0';
            out.push_back(m);
        } else if (lead == kFailure) {
            if (!need(2)) continue;
            const int length = quint8(pending_[1]);
            // The length is known once two bytes are in; the report is complete at 2 + length
            // bytes.
            if (!need(2 + length)) continue;
            Message m(Message::Failure);
            m.text = pending_.mid(2, length);
            out.push_back(std::move(m));
        } else if (lead == kFile) {
            if (!need(2)) continue;
            const int length = quint8(pending_[1]);
            // A file header is '!', the name length, the name, then 4 size bytes.
            if (!need(2 + length + 4)) continue;
            Message m(Message::FileBegin);
            m.name = pending_.mid(2, length);
            m.size = qFromLittleEndian<quint32>(pending_.constData() + 2 + length);
            out.push_back(m);
            inFile_ = true;
            fileRemaining_ = m.size;
            // A file of size 0 has no content, so it ends at once and the next byte starts a new
            // message.
            if (fileRemaining_ == 0) {
                inFile_ = false;
                out.push_back(Message(Message::FileEnd));
            }
        } else {
            // pending_ holds just this one byte here, so an unknown byte is reported alone and
            // skipped.
            Message m(Message::Unknown);
            m.data = pending_;
            out.push_back(std::move(m));
        }
        pending_.clear();
    }
    return out;
}

}  // namespace controlwire
