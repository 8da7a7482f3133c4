// platform/bundles/SpriteAtlas.h
//
// SpriteAtlas — sprites packed into one asset, found by name.
// SpriteAtlasManager — the engine's late-bound atlas request: when sprites refer to an atlas that is not loaded,
// the engine raises atlasRequested with the atlas's name and a function to hand the atlas over. Subscribers
// are called in the order they subscribed; Unsubscribe by the id Subscribe returned. The list is never destroyed, so a
// subscriber kept in another static may still unsubscribe from its destructor at exit.
// Threads: main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/Sprite.h"

namespace Platform {

class SpriteAtlas : public Object {
public:
    SpriteAtlas(std::string name, std::vector<std::shared_ptr<Sprite>> sprites)
        : Object(std::move(name)), m_sprites(std::move(sprites)) {}
    // The sprite called `name`, or null.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const {
        for (const auto& sprite : m_sprites) {
            if (sprite->GetName() == name)
                return sprite;
        }
        return nullptr;
    }
    int SpriteCount() const { return static_cast<int>(m_sprites.size()); }

private:
    std::vector<std::shared_ptr<Sprite>> m_sprites;
};

class SpriteAtlasManager {
public:
    using AtlasAction = std::function<void(const std::shared_ptr<SpriteAtlas>& atlas)>;
    using RequestHandler = std::function<void(const std::string& atlasName, const AtlasAction& action)>;

    static int Subscribe(RequestHandler handler);
    static bool Unsubscribe(int id);
    // What the engine does when it needs the atlas `atlasName`: asks every subscriber.
    static void RequestAtlas(const std::string& atlasName, const AtlasAction& action);
    static std::size_t SubscriberCount();
};

} // namespace Platform
