/*
 * Keeps the process-wide disposed flag and a component's copy-on-write list of pause handlers.
 * Adding or removing copies the current list, edits the copy and swaps it in by compare-exchange,
 * starting over when another change got in first. Raising walks one loaded snapshot and takes no
 * lock of its own.
 */
#include "app-core/app/App.h"

namespace OrbCore {
namespace {

std::atomic<bool> s_disposed{false};

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::AppCore, "AppBase", [] { s_disposed.store(false); });

} // namespace

bool AppBase::disposed() {
    return s_disposed.load();
}

void AppBase::SetDisposed(bool value) {
    s_disposed.store(value);
}

namespace Components {

int App::AddOnApplicationPaused(Handler handler) {
    if (!handler)
        return 0;
    const int id = m_nextId.fetch_add(1);
    auto current = m_handlers.load();
    while (true) {
        auto next = std::make_shared<Handlers>(*current);
        next->emplace_back(id, handler);
        // A failed exchange puts the present list into `current`, so the next try copies that one
        // and loses no other change.
        if (m_handlers.compare_exchange_weak(current, std::shared_ptr<const Handlers>(std::move(next))))
            return id;
    }
}

bool App::RemoveOnApplicationPaused(int id) {
    auto current = m_handlers.load();
    while (true) {
        auto next = std::make_shared<Handlers>(*current);
        const auto before = next->size();
        std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
        // Ids start at 1, so the 0 of a refused handler matches nothing and ends here too.
        if (next->size() == before)
            return false;
        if (m_handlers.compare_exchange_weak(current, std::shared_ptr<const Handlers>(std::move(next))))
            return true;
    }
}

void App::OnApplicationPause(bool paused) {
    const auto handlers = m_handlers.load(); // the list as it is now
    // A handler that adds or removes handlers changes later raises only.
    for (const auto& [id, handler] : *handlers)
        handler(paused);
}

} // namespace Components
} // namespace OrbCore
