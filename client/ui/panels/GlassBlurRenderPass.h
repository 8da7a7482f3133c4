// client/ui/panels/GlassBlurRenderPass.h
//
// GlassBlurRenderPass — the render pass through which panels capture the frame behind them. It draws nothing
// itself: when executed it calls whatever handlers are subscribed to onExcute at that moment, with the render
// context and the frame's rendering data (the camera and its target texture).
// Threads: main thread (the pass runs inside the pipeline's frame there). The handler list is replaced as a
// whole with a compare-and-swap on every Add and Remove, and a call walks the list it loaded, so a handler may
// remove itself (or add another) while the list is being called; the change applies from the next call.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/ScriptableRenderer.h"

namespace Vorex::Client::UI {

// The handler list of GlassBlurRenderPass::onExcute.
class GlassBlurExecuteEvent {
public:
    using Handler = std::function<void(Platform::ScriptableRenderContext&, Platform::RenderingData&)>;
    // The id Remove takes; never 0.
    std::uint64_t Add(Handler handler);
    // Nothing for an id that is not subscribed.
    void Remove(std::uint64_t id);
    void Invoke(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) const;
    int Count() const;
    void Clear();

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };
    using List = std::vector<Entry>;
    void Replace(const std::function<void(List&)>& change);

    std::atomic<std::shared_ptr<const List>> m_list{std::make_shared<const List>()};
    std::atomic<std::uint64_t> m_nextId{1};
};

class GlassBlurRenderPass : public Platform::ScriptableRenderPass {
public:
    using Handler = GlassBlurExecuteEvent::Handler;
    using ExecuteEvent = GlassBlurExecuteEvent;

    static inline ExecuteEvent onExcute;

    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
};

} // namespace Vorex::Client::UI
