#pragma once
// The key pool from which result files take their AES key and IV: 48 bytes (12 words),
// filled from the operating system's cryptographic random source before the first file of
// a session and stirred by every mouse message while a session is open. Bytes 0..15 are
// the IV, bytes 16..39 the 192-bit AES key, bytes 40..47 are never used for keys.
// Encoding does not change the pool, so the files of one session share key and IV.

#include "results/erroror.h"

#include <array>
#include <cstdint>

class KeyPool {
public:
    static constexpr int Size = 48;
    static constexpr int IvOffset = 0;
    static constexpr int IvSize = 16;
    static constexpr int KeyOffset = 16;
    static constexpr int KeySize = 24;

    KeyPool() = default;
    KeyPool(const KeyPool&) = delete;
    KeyPool& operator=(const KeyPool&) = delete;
    ~KeyPool();

    // Fill all 48 bytes afresh from the system's random source. The host calls this when a
    // session starts, so that every session has its own key and IV.
    ErrorOr<void> refill();
    // Refill only if the pool has never been filled; the encoder calls this so that no
    // file is ever written with an unfilled pool.
    ErrorOr<void> ensureFilled();
    bool isFilled() const { return filled_; }

    // Stir one word with fresh random bits and the event's own data (time stamp,
    // coordinates); called by the touch monitor for every mouse message. Each call moves
    // on to the next of the 12 words.
    void mix(std::uint32_t eventData);
    int mixIndex() const { return mixIndex_; }

    const std::uint8_t* iv() const { return bytes_.data() + IvOffset; }
    const std::uint8_t* aesKey() const { return bytes_.data() + KeyOffset; }
    const std::array<std::uint8_t, Size>& bytes() const { return bytes_; }

    // Zero the pool; the next ensureFilled() fills it again.
    void wipe();

private:
    std::array<std::uint8_t, Size> bytes_{};
    int mixIndex_ = 0;
    bool filled_ = false;
};
