/*
 * Keeps two process-wide callbacks behind one mutex and forwards calls to them. A setter replaces
 * a callback, a query copies it and then runs the copy, and a process reset empties both, after
 * which queries throw until the setters are called again.
 */
#include "framework/core/device/DiskUtilsBridge.h"

#include <mutex>

#include "framework/core/base/VorexException.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework {

namespace {

struct Hooks {
    std::mutex mutex;
    DiskUtilsBridge::CheckAvailableSpaceBytesFunc checkAvailableSpaceBytes; // under mutex
    DiskUtilsBridge::IsHardDiskFullFunc isHardDiskFull;                     // under mutex
};

// Built on first call, so the hooks exist even when a setter runs during static initialisation of
// another source file.
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

// The constant exists for its initialiser, which registers the reset action when static objects
// are set up.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "DiskUtilsBridge", [] {
        DiskUtilsBridge::SetCheckAvailableSpaceBytes(nullptr);
        DiskUtilsBridge::SetIsHardDiskFull(nullptr);
    });

} // namespace

void DiskUtilsBridge::SetCheckAvailableSpaceBytes(CheckAvailableSpaceBytesFunc checkAvailableSpaceBytes) {
    Hooks& hooks = GetHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.checkAvailableSpaceBytes = std::move(checkAvailableSpaceBytes);
}

std::int64_t DiskUtilsBridge::CheckAvailableSpaceBytes() {
    CheckAvailableSpaceBytesFunc hook;
    {
        Hooks& hooks = GetHooks();
        std::lock_guard lock(hooks.mutex);
        // The copy keeps the callable alive if another thread replaces the hook meanwhile. Calling
        // it after the lock ends also lets a hook use this class itself, since std::mutex can't be
        // locked twice by one thread.
        hook = hooks.checkAvailableSpaceBytes;
    }
    if (!hook)
        throw Vorex::VorexException(kCheckAvailableSpaceBytesNotInitialised);
    return hook();
}

void DiskUtilsBridge::SetIsHardDiskFull(IsHardDiskFullFunc isHardDiskFull) {
    Hooks& hooks = GetHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.isHardDiskFull = std::move(isHardDiskFull);
}

bool DiskUtilsBridge::IsHardDiskFull(const std::exception& e) {
    IsHardDiskFullFunc hook;
    {
        Hooks& hooks = GetHooks();
        std::lock_guard lock(hooks.mutex);
        hook = hooks.isHardDiskFull;
    }
    if (!hook)
        throw Vorex::VorexException(kIsHardDiskFullNotInitialised);
    return hook(e);
}

} // namespace Vorex::Framework
