#include "native/core/memory/NativeProfile.h"

#include "platform/process/ProcessReset.h"

namespace framework::Native::core {
namespace {

NativeProfile*& Current() {
    static NativeProfile* current = nullptr;
    return current;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::NativeCore, "NativeProfile", [] { Current() = nullptr; });

} // namespace

NativeProfile::NativeProfile() {
    heapInfos.reserve(10);
    blockInfos.reserve(10);
    Current() = this;
}

NativeProfile::~NativeProfile() {
    if (Current() == this)
        Current() = nullptr;
}

NativeProfile* NativeProfile::instance() {
    return Current();
}

void NativeProfile::Dispose() {
    Current() = nullptr;
}

} // namespace framework::Native::core
