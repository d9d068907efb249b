#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace cofferly {

using HardwareAddress = std::vector<unsigned char>;

// CRC-16 with polynomial 0x1021, most significant bit first, initial value 0x0DE5 and
// no final inversion; the first two bytes of every generated identifier come from it.
std::uint16_t Crc16(const unsigned char* data, std::size_t size);

// The network hardware addresses of this machine, loopback left out, physical
// devices first and otherwise in the order the system lists its interfaces.
std::vector<HardwareAddress> HardwareAddresses();

// The CRC of the first usable address: all-zero addresses and a zero CRC are passed
// over, because a zero would make the machine number indistinguishable from a null id.
std::optional<std::uint16_t> MachineNumberFrom(const std::vector<HardwareAddress>& addresses);

// Determined once per process; a random number when the machine offers no address.
std::uint16_t MachineNumber();

} // namespace cofferly
