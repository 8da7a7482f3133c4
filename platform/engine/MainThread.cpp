#include "platform/engine/MainThread.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

// Written by the engine's constructor and destructor on the main thread; read from any thread.
std::atomic<std::thread::id> s_mainThread{};

} // namespace

namespace detail {
void SetMainThread(std::thread::id id) {
    s_mainThread.store(id);
}
} // namespace detail

bool IsMainThread() {
    auto id = s_mainThread.load();
    return id != std::thread::id{} && id == std::this_thread::get_id();
}

std::thread::id MainThreadId() {
    return s_mainThread.load();
}

void RequireMainThread(const char* what) {
    if (!IsMainThread())
        throw std::logic_error(std::string(what) + " can only be called from the main thread");
}

} // namespace Platform
