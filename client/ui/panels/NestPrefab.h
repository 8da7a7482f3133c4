// client/ui/panels/NestPrefab.h
//
// NestPrefab — instantiates one nested template under its own object at creation (local position zero).
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneObject.h"

namespace Vorex::Client::UI {

class NestPrefab : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::SceneObject> nestPrefab;
    bool InstantiatePrefab = true;
    std::shared_ptr<Platform::SceneObject> instantiateGameObject;

    void Awake() override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;
};

} // namespace Vorex::Client::UI
