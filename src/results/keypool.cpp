/*
 * Holds the 48 key bytes. refill draws them all from getrandom, and mix XORs fresh random bits and
 * event data into one 32-bit word at a time, cycling through the 12 words. wipe zeroes the bytes
 * and marks the pool unfilled, so the next ensureFilled refills it.
 */
#include "results/keypool.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace {

// getrandom() may return fewer bytes than asked or be interrupted by a signal.
bool systemRandom(std::uint8_t* out, size_t count, int& error) {
    size_t done = 0;
    // Loops until every byte is read. EINTR is retried; any other errno is passed back in error.
    while (done < count) {
        const ssize_t got = getrandom(out + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

KeyPool::~KeyPool() { wipe(); }

ErrorOr<void> KeyPool::refill() {
    std::array<std::uint8_t, Size> fresh;
    int error = 0;
    // Reading into a local array first leaves bytes_ and filled_ unchanged when the read fails.
    if (!systemRandom(fresh.data(), fresh.size(), error)) {
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return ErrorOr<void>::failure(
            QStringLiteral("Cannot read the system's random source: %1").arg(QString::fromLocal8Bit(strerror(error))));
    }
    bytes_ = fresh;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    filled_ = true;
    return {};
}

ErrorOr<void> KeyPool::ensureFilled() { return filled_ ? ErrorOr<void>() : refill(); }

void KeyPool::mix(std::uint32_t eventData) {
    std::uint32_t fresh = 0;
    int error = 0;
    // A failed read leaves only the event data to stir with, which never weakens the pool.
    if (!systemRandom(reinterpret_cast<std::uint8_t*>(&fresh), sizeof fresh, error)) fresh = 0;
    std::uint32_t word;
    // memcpy reads and writes the word without requiring bytes_ to be 4-byte aligned.
    std::memcpy(&word, bytes_.data() + 4 * mixIndex_, sizeof word);
    word ^= fresh ^ eventData;
    std::memcpy(bytes_.data() + 4 * mixIndex_, &word, sizeof word);
    OPENSSL_cleanse(&fresh, sizeof fresh);
    mixIndex_ = (mixIndex_ + 1) % (Size / 4);
}

void KeyPool::wipe() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
    filled_ = false;
    mixIndex_ = 0;
}
