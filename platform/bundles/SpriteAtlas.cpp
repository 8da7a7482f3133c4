#include "platform/bundles/SpriteAtlas.h"

#include <algorithm>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Subscribers {
    int nextId = 1;
    std::vector<std::pair<int, SpriteAtlasManager::RequestHandler>> handlers;
};

Subscribers& State() {
    // Never destroyed: a subscriber kept in a static of its own unsubscribes from its destructor at exit, which
    // may run after this one's would have.
    static Subscribers& state = *new Subscribers;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "SpriteAtlasManager", [] { State() = Subscribers{}; });

} // namespace

int SpriteAtlasManager::Subscribe(RequestHandler handler) {
    if (!handler)
        return 0;
    const int id = State().nextId++;
    State().handlers.emplace_back(id, std::move(handler));
    return id;
}

bool SpriteAtlasManager::Unsubscribe(int id) {
    return std::erase_if(State().handlers, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void SpriteAtlasManager::RequestAtlas(const std::string& atlasName, const AtlasAction& action) {
    const auto handlers = State().handlers; // a handler may subscribe or unsubscribe
    for (const auto& [id, handler] : handlers)
        handler(atlasName, action);
}

std::size_t SpriteAtlasManager::SubscriberCount() {
    return State().handlers.size();
}

} // namespace Platform
