/*
 * Generates eight-byte ids from one process-wide generator state guarded by a mutex, converts ids
 * to and from hexadecimal text, and recognizes the null and reserved ids. The generator starts
 * lazily on the first Generate or SetSequence call, taking the machine number and a random
 * starting sequence. Each Generate then advances the sequence and reads the clock under the same
 * lock, the clock being local time unless the test hook replaced it.
 */
#include "core/model/CUID.h"

#include "core/platform/CProcessRandom.h"
#include "core/platform/MachineNumber.h"
#include "core/platform/TickCount.h"

#include <ctime>
#include <mutex>

namespace cofferly {

namespace {

struct GeneratorState {
    std::mutex mutex;
    bool started = false;
    std::uint16_t machine = 0;
    std::uint16_t sequence = 0;
    std::function<std::uint32_t()> clock;
};

GeneratorState& State() {
    static GeneratorState state;
    return state;
}

// Caller holds the state mutex.
void StartLocked(GeneratorState& state) {
    if (state.started)
        return;
    // An earlier seed is kept; the tick count seeds the random source only if nothing else has.
    if (!CProcessRandom::IsSeeded())
        CProcessRandom::Seed(GetTickCount());
    // The modulo gives a start of 0 to 65534; the first id uses start + 1.
    state.sequence = static_cast<std::uint16_t>(CProcessRandom::Next() % 0xFFFF);
    state.machine = MachineNumber();
    state.started = true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last in the year; traced through,
    // DaysFromCivil(1970, 1, 1) gives 0.
    y -= m <= 2;
    // Floor division for negative years, since / truncates toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::uint32_t LocalSecondsSince1904() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Both day counts come from the local calendar date, so their difference counts local days
    // since 1904-01-01.
    const std::int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) -
                              DaysFromCivil(1904, 1, 1);
    const std::int64_t seconds =
        days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // Only the low 32 bits of larger values are kept.
    return static_cast<std::uint32_t>(seconds);
}

CUID CUID::Generate() {
    GeneratorState& state = State();
    std::uint16_t machine = 0;
    std::uint16_t sequence = 0;
    std::uint32_t seconds = 0;
    {
        std::lock_guard lock(state.mutex);
        StartLocked(state);
        // Pre-increment on a 16-bit value wraps 65535 to 0; under the lock, concurrent callers
        // each take their own step.
        sequence = ++state.sequence;
        machine = state.machine;
        // Read inside the lock, so SetClock cannot swap the function mid-call.
        seconds = state.clock ? state.clock() : LocalSecondsSince1904();
    }
    std::array<std::uint8_t, kSize> bytes{};
    // Big-endian: sequence 0x1234 puts 0x12 in byte 2 and 0x34 in byte 3.
    bytes[0] = static_cast<std::uint8_t>(machine >> 8);
    bytes[1] = static_cast<std::uint8_t>(machine);
    bytes[2] = static_cast<std::uint8_t>(sequence >> 8);
    bytes[3] = static_cast<std::uint8_t>(sequence);
    bytes[4] = static_cast<std::uint8_t>(seconds >> 24);
    bytes[5] = static_cast<std::uint8_t>(seconds >> 16);
    bytes[6] = static_cast<std::uint8_t>(seconds >> 8);
    bytes[7] = static_cast<std::uint8_t>(seconds);
    return CUID(bytes);
}

CUID CUID::Wildcard() {
    return CUID({0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
}

CUID CUID::EditMarker() {
    return CUID({0, 0, 0, 0, 0, 0, 0xFF, 0xFE});
}

std::string CUID::ToText() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(kTextLength, '0');
    for (std::size_t i = 0; i < kSize; ++i) {
        // High nibble first: byte 0xAB becomes "AB".
        text[2 * i] = kDigits[m_bytes[i] >> 4];
        text[2 * i + 1] = kDigits[m_bytes[i] & 0x0F];
    }
    return text;
}

CUID CUID::FromText(std::string_view text, bool* ok) {
    if (ok)
        *ok = false;
    if (text.size() != kTextLength)
        return CUID();
    std::array<std::uint8_t, kSize> bytes{};
    for (std::size_t i = 0; i < kSize; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return CUID();
        // HexValue takes both cases, so "ab" and "AB" both give 0xAB.
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (ok)
        *ok = true;
    return CUID(bytes);
}

bool CUID::IsNull() const {
    return *this == CUID();
}

bool CUID::IsReserved() const {
    // Stops before the last byte, so any value there still counts as reserved.
    for (std::size_t i = 0; i + 1 < kSize; ++i) {
        if (m_bytes[i] != 0)
            return false;
    }
    return true;
}

namespace uid_testing {

void SetSequence(std::uint16_t value) {
    GeneratorState& state = State();
    std::lock_guard lock(state.mutex);
    // Starting first matters: a later StartLocked would otherwise overwrite the pinned sequence.
    StartLocked(state);
    state.sequence = value;
}

void SetClock(std::function<std::uint32_t()> secondsSince1904) {
    GeneratorState& state = State();
    std::lock_guard lock(state.mutex);
    state.clock = std::move(secondsSince1904);
}

} // namespace uid_testing

} // namespace cofferly
