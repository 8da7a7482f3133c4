/*
 * Keeps the pass's handlers in an immutable list behind an atomic pointer. Changes publish a
 * modified copy, while Invoke walks whichever list it loaded, so neither needs a lock.
 */
#include "client/ui/panels/GlassBlurRenderPass.h"

#include "platform/process/ProcessReset.h"

namespace Vorex::Client::UI {
namespace {

// The variable exists for its initialiser, which registers the clearing of the static event.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::ClientUI, "GlassBlurRenderPass", [] { GlassBlurRenderPass::onExcute.Clear(); });

} // namespace

void GlassBlurExecuteEvent::Replace(const std::function<void(List&)>& change) {
    auto current = m_list.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        // Runs again on a fresh copy whenever the exchange fails, so `change` may touch nothing
        // but the list it is given.
        change(*next);
        if (m_list.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
            return;
    }
}

std::uint64_t GlassBlurExecuteEvent::Add(Handler handler) {
    const std::uint64_t id = m_nextId.fetch_add(1);
    // The handler is copied, not moved, because a retry needs it again.
    Replace([&](List& list) { list.push_back({id, handler}); });
    return id;
}

void GlassBlurExecuteEvent::Remove(std::uint64_t id) {
    Replace([id](List& list) { std::erase_if(list, [id](const Entry& e) { return e.id == id; }); });
}

void GlassBlurExecuteEvent::Invoke(Platform::ScriptableRenderContext& context,
                                   Platform::RenderingData& renderingData) const {
    // The loaded list stays alive for the walk even when a handler replaces it.
    const auto list = m_list.load();
    for (const auto& entry : *list)
        entry.handler(context, renderingData);
}

int GlassBlurExecuteEvent::Count() const {
    return static_cast<int>(m_list.load()->size());
}

void GlassBlurExecuteEvent::Clear() {
    // The id counter keeps running, so an id from before the clear cannot remove a later handler.
    m_list.store(std::make_shared<const List>());
}

void GlassBlurRenderPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) {
    onExcute.Invoke(context, renderingData);
}

} // namespace Vorex::Client::UI
