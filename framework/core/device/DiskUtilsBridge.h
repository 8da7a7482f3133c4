// framework/core/device/DiskUtilsBridge.h
//
// DiskUtilsBridge — two replaceable hooks: the free-space query and the disk-full test of an I/O failure.
// The framework start fills both (CoreInjector). The disk-full hook takes any std::exception, so that callers
// can hand over whatever they caught; the usual argument is a Platform::IOException, whose HResult() it reads.
// Threads: set once on the main thread at start-up, then read from any thread (copies are taken under a lock,
// and the hook runs outside it).
#pragma once
#include <cstdint>
#include <exception>
#include <functional>

namespace Vorex::Framework {

class DiskUtilsBridge {
public:
    using CheckAvailableSpaceBytesFunc = std::function<std::int64_t()>;
    using IsHardDiskFullFunc = std::function<bool(const std::exception&)>;

    static constexpr const char* kCheckAvailableSpaceBytesNotInitialised =
        "Init DiskUtilsBridge.CheckAvailableSpaceBytes First.";
    static constexpr const char* kIsHardDiskFullNotInitialised = "Init DiskUtilsBridge.IsHardDiskFull First.";

    // Stores (or replaces) the free-space hook.
    static void SetCheckAvailableSpaceBytes(CheckAvailableSpaceBytesFunc checkAvailableSpaceBytes);
    // Free bytes of storage, from the hook. Raises VorexException when no hook was set.
    static std::int64_t CheckAvailableSpaceBytes();

    // Stores (or replaces) the disk-full hook.
    static void SetIsHardDiskFull(IsHardDiskFullFunc isHardDiskFull);
    // The hook's answer for the failure `e`. Raises VorexException when no hook was set.
    static bool IsHardDiskFull(const std::exception& e);
};

} // namespace Vorex::Framework
