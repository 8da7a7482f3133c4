// engine/actors/VisibilityItem.h
//
// VisibilityItemComponent — the visibility-set side of a placed object: the manifest id it is registered under and
// the hook run once it is. IVisibilityItemRegistry is what the visibility runtime installs as its current
// instance (s_Instance); none is made here, so without it items are only numbered.
// Threads: main thread only.
#pragma once
#include <cstdint>

#include "platform/engine/Component.h"

namespace ElvoraEngine {

class VisibilityItemComponent : public Platform::Component {
public:
    virtual void OnRegistered() { m_Registered = true; }
    std::int32_t m_ManifestId = -1;
    bool m_Registered = false;
};

class IVisibilityItemRegistry {
public:
    virtual ~IVisibilityItemRegistry() = default;
    virtual void Register(std::int32_t id, VisibilityItemComponent& item) = 0;
    static inline IVisibilityItemRegistry* s_Instance = nullptr;
};

} // namespace ElvoraEngine
