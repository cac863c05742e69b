#pragma once
// The control computer's wire format, shared by the station's link server and the client
// in tessivolta-tool: the challenge and its answer, the one-byte commands, and the messages
// the station sends (acceptance, files, failure reports). Integers are little-endian.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace controlwire {

inline constexpr quint16 kDefaultPort = 6099;
// The shared secret is this many printable characters; the answer has one byte for each.
inline constexpr int kSecretLength = 8;

// Leading bytes of the messages.
inline constexpr char kChallenge = '?';  // station: challenge; client: answer
inline constexpr char kFile = '!';       // station: a file follows
inline constexpr char kFailure = '*';    // station: a failure report follows

// Command bytes a client sends after the handshake.
inline constexpr char kFetchPackage = '!';
inline constexpr char kPowerOff = '#';
inline constexpr char kCloseProgram = '%';
inline constexpr char kCalibrate = '=';
inline constexpr int kMenuEntries = 16;  // "a".."p": the operator menu's entries 0..15
char sessionCommand(int number);         // "0".."9"
char menuCommand(int entry);             // "a".."p"
// The session number a command byte sets, or nothing.
std::optional<int> sessionOfCommand(char c);
// The menu entry a command byte starts, or nothing.
std::optional<int> menuEntryOfCommand(char c);

// The failure report the station sends on its own when a result cannot be kept.
inline constexpr const char* kResultsNotWritten = "Failed to write results to disk.";

// Whether `secret` can serve as the shared word: exactly 8 printable ASCII characters.
bool isValidSecret(const QByteArray& secret);

// The answer to challenge r: for each secret character c (a signed byte),
// ((c * r) as an unsigned 32-bit number) mod 255.
QByteArray answerFor(const QByteArray& secret, quint32 r);

// The challenges the station draws. Since 2^32 leaves 1 modulo 255, a product that wraps
// loses one for each wrap, so an answer byte is (c * (r mod 255) - wraps) mod 255. A
// challenge no greater than kHighestChallenge never wraps for a printable character (at most
// 126), and one sharing no factor with 255 = 3 * 5 * 17 then maps the printable characters
// to as many different bytes, none of them 0: the answer depends on every character of the
// secret, and no byte is right for two characters. Other challenges are not drawn: a
// multiple of 255 answers 0 for every secret, one sharing a factor with 255 answers the same
// byte for characters that differ by 255 / that factor. Challenges below kLowestChallenge
// are not drawn either; among them are 1, answered with the secret as it is, and 2, with
// each character doubled. A client answers only the challenges the station draws.
inline constexpr quint32 kLowestChallenge = 0x10000;
inline constexpr quint32 kHighestChallenge = 0xFFFFFFFFu / 126;
bool isFairChallenge(quint32 r);
// A challenge drawn evenly from the fair ones, from the system's random source.
quint32 drawChallenge();

QByteArray challengeMessage(quint32 r);                            // "?", r (4 bytes)
QByteArray answerMessage(const QByteArray& secret, quint32 r);     // "?", 8, the answer
QByteArray acceptanceMessage(int sessionNumber);                   // "0".."9"
QByteArray failureReport(const QByteArray& text);                  // "*", length, text (at most 255 bytes)
QByteArray fileHeader(const QByteArray& name, quint32 size);       // "!", name length, name, size (4 bytes)

// The longest file name and file a transfer can describe.
inline constexpr int kMaxNameLength = 255;
inline constexpr qint64 kMaxFileSize = 0xFFFFFFFFLL;

// Splits what the station sends into messages. File contents are passed on in pieces as
// they arrive, never held whole.
class StationReader {
public:
    struct Message {
        enum Kind {
            Challenge,  // `challenge`
            Accepted,   // `sessionNumber`: the handshake succeeded
            FileBegin,  // `name`, `size`
            FileData,   // `data`: the next piece of the file
            FileEnd,    // the file is complete
            Failure,    // `text`
            Unknown,    // `data` holds the byte that starts no known message
        } kind;
        explicit Message(Kind k) : kind(k) {}
        quint32 challenge = 0;
        int sessionNumber = 0;
        QByteArray name;
        quint32 size = 0;
        QByteArray data;
        QByteArray text;
    };

    // Takes the next bytes received and returns the messages (and file pieces) they complete.
    std::vector<Message> feed(const QByteArray& bytes);
    // Whether a message has begun and is not complete yet.
    bool midMessage() const { return !pending_.isEmpty() || inFile_; }

private:
    QByteArray pending_;       // bytes of a message header not yet complete
    bool inFile_ = false;
    quint32 fileRemaining_ = 0;
};

}  // namespace controlwire
