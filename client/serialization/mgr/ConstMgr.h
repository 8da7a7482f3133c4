// client/serialization/mgr/ConstMgr.h
//
// The serializer's shared constants: the empty byte array returned wherever no bytes are produced, and the byte
// widths that generated helpers pass to raw reads and writes.
#pragma once
#include <cstdint>
#include <vector>

namespace Kavo::Shared::Mgr {

class ConstMgr {
public:
    // Whether the process runs on the alternative managed runtime; a native process never does.
    static constexpr bool IsAltRuntime = false;
    static inline const std::vector<std::uint8_t> Null{};

    static constexpr std::uint8_t SizeOfUInt = 4;
    static constexpr std::uint8_t SizeOfInt = 4;
    static constexpr std::uint8_t SizeOfUShort = 2;
    static constexpr std::uint8_t SizeOfShort = 2;
    static constexpr std::uint8_t SizeOfULong = 8;
    static constexpr std::uint8_t SizeOfLong = 8;
    static constexpr std::uint8_t SizeOfDecimal = 16;

    // Native deflate is always on; the setter is kept for callers and changes nothing.
    static bool EnableNativeDeflate() { return true; }
    static void SetEnableNativeDeflate(bool) {}
};

} // namespace Kavo::Shared::Mgr
