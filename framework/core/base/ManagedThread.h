// framework/core/base/ManagedThread.h
#pragma once
#include <cstdint>

namespace Vorex::Core {

// A small, stable, process-unique id of the calling thread (1 for the first thread that asks).
// Parts of the framework compare it with VorexCore::MainThreadID() to know where they run.
std::int32_t CurrentManagedThreadId();

} // namespace Vorex::Core
