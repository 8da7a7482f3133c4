// client/shell/helpers/UStaticFuncs.h
//
// The shell's side of UStaticFuncs (declared in client/uikit/UStaticFuncs.h, whose tree searches the UI links
// too), PlatformHelper with two platform flags, and TarselWrapper with the byte block copy.
// Threads: main thread (the tree searches); the others any thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/uikit/UStaticFuncs.h"

namespace Vorex::Shell {

class PlatformHelper {
public:
    static constexpr const char* kShowEntityParamsKey = "ShowEntityParams";
    static constexpr bool IsEditor = false;
    // The stored preference kShowEntityParamsKey equals 1.
    static bool ShowEntityParams();
    static void SetShowEntityParams(bool value);
};

class TarselWrapper {
public:
    // Copies `count` bytes from `src` at byte `srcOffset` to `dst` at byte `dstOffset`; arrays of primitive
    // elements only. A range outside either array raises std::out_of_range and copies nothing.
    template <class S, class D>
    requires(std::is_arithmetic_v<S>&& std::is_arithmetic_v<D>) static void BlockCopy(
        std::span<const S> src, std::size_t srcOffset, std::span<D> dst, std::size_t dstOffset, std::size_t count) {
        if (srcOffset > src.size_bytes() || count > src.size_bytes() - srcOffset || dstOffset > dst.size_bytes() ||
            count > dst.size_bytes() - dstOffset)
            throw std::out_of_range("TarselWrapper.BlockCopy: the range is outside an array");
        std::memmove(reinterpret_cast<std::uint8_t*>(dst.data()) + dstOffset,
                     reinterpret_cast<const std::uint8_t*>(src.data()) + srcOffset, count);
    }
};

} // namespace Vorex::Shell
