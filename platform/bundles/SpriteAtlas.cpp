#include "platform/bundles/SpriteAtlas.h"

#include <algorithm>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Subscribers {
    int nextId = 1;
    std::vector<std::pair<int, SpriteAtlasManager::RequestHandler>> handlers;
};

// Set when the registry is destroyed at exit. A subscriber kept in another static may unsubscribe after that, in
// whatever order the statics go; constant-initialised and trivially destructible, so it can still be read then.
constinit bool g_registryGone = false;

struct Registry {
    Subscribers subscribers;
    ~Registry() { g_registryGone = true; }
};

// Null once the registry is gone: nothing is asked or kept any more.
Subscribers* State() {
    if (g_registryGone)
        return nullptr;
    static Registry registry;
    return &registry.subscribers;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "SpriteAtlasManager", [] {
        if (auto* state = State())
            *state = Subscribers{};
    });

} // namespace

int SpriteAtlasManager::Subscribe(RequestHandler handler) {
    auto* state = State();
    if (!handler || !state)
        return 0;
    const int id = state->nextId++;
    state->handlers.emplace_back(id, std::move(handler));
    return id;
}

bool SpriteAtlasManager::Unsubscribe(int id) {
    auto* state = State();
    return state && std::erase_if(state->handlers, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void SpriteAtlasManager::RequestAtlas(const std::string& atlasName, const AtlasAction& action) {
    const auto* state = State();
    if (!state)
        return;
    const auto handlers = state->handlers; // a handler may subscribe or unsubscribe
    for (const auto& [id, handler] : handlers)
        handler(atlasName, action);
}

std::size_t SpriteAtlasManager::SubscriberCount() {
    const auto* state = State();
    return state ? state->handlers.size() : 0;
}

} // namespace Platform
