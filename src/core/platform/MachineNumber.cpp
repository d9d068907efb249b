/*
 * Derives a 16-bit machine number. HardwareAddresses lists link-layer addresses from getifaddrs,
 * skipping loopback and zero-length entries, and puts hardware-backed devices first.
 * MachineNumberFrom takes the CRC-16 of the first address that is not all zero and whose CRC is
 * nonzero. MachineNumber caches the outcome for the process and falls back to CProcessRandom::Next
 * when no address qualifies. The CRC is table-driven, with its 256-entry table built at compile
 * time.
 */
#include "core/platform/MachineNumber.h"

#include "core/platform/CProcessRandom.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace cofferly {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;
constexpr std::uint16_t kInitialValue = 0x0DE5;

// Each entry is the register after one byte, placed in the high half, is shifted through eight
// rounds, XORing in the polynomial whenever the top bit falls out.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc =
                static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ kPolynomial : (crc << 1));
        }
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

struct Interface {
    std::string name;
    HardwareAddress address;
    bool physical = false;
};

} // namespace

std::uint16_t Crc16(const unsigned char* data, std::size_t size) {
    std::uint16_t crc = kInitialValue;
    for (std::size_t i = 0; i < size; ++i) {
        // The register's high byte XOR the data byte picks the table entry, which is XORed into
        // the register shifted left by eight: one byte per step, most significant bit first.
        crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
    }
    return crc;
}

std::vector<HardwareAddress> HardwareAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::vector<Interface> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Only AF_PACKET entries carry link-layer addresses; the same interface's IPv4 and IPv6
        // entries are passed over.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0 || entry->ifa_name == nullptr) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // sll_halen is clamped to the size of sll_addr, so a larger reported length cannot read
        // past the field.
        const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
        if (length == 0) {
            continue;
        }
        Interface found;
        found.name = entry->ifa_name;
        found.address.assign(link->sll_addr, link->sll_addr + length);
        // Virtual devices (bridges, tunnels, container links) often get a new random
        // address at every boot; a device backed by hardware keeps its address.
        std::error_code error;
        // The error_code overload makes a failed check count as not physical instead of throwing.
        found.physical = std::filesystem::exists("/sys/class/net/" + found.name + "/device", error);
        interfaces.push_back(std::move(found));
    }
    freeifaddrs(list);

    // stable_partition keeps the system's interface order within the physical group and within the
    // rest.
    std::stable_partition(interfaces.begin(), interfaces.end(),
                          [](const Interface& item) { return item.physical; });
    std::vector<HardwareAddress> addresses;
    addresses.reserve(interfaces.size());
    for (Interface& item : interfaces) {
        addresses.push_back(std::move(item.address));
    }
    return addresses;
}

std::optional<std::uint16_t> MachineNumberFrom(const std::vector<HardwareAddress>& addresses) {
    for (const HardwareAddress& address : addresses) {
        const bool allZero = std::all_of(address.begin(), address.end(),
                                         [](unsigned char byte) { return byte == 0; });
        if (allZero) {
            continue;
        }
        const std::uint16_t crc = Crc16(address.data(), address.size());
        if (crc != 0) {
            return crc;
        }
    }
    return std::nullopt;
}

std::uint16_t MachineNumber() {
    // Initialized once per process, even with concurrent first calls.
    static const std::uint16_t number = [] {
        if (const auto fromAddress = MachineNumberFrom(HardwareAddresses())) {
            return *fromAddress;
        }
        // The remainder lies in 0..0xFFFE.
        return static_cast<std::uint16_t>(CProcessRandom::Next() % 0xFFFF);
    }();
    return number;
}

} // namespace cofferly
