// time-of-day/environment/ComponentControllerBase.h
//
// ComponentControllerBase — turns the components of one kind (and the further kinds it reads) into renderer
// state. The environment manager calls Init once at registration, Begin when the controller becomes active,
// Apply on every dispatch while its components are present (the components in the order of its kind list, its
// own first) and End when they are gone; End restores what the controller changed. Lower priorities apply first.
// ComponentAs and FirstComponentAs give a component as a given class (null when it is not one).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "time-of-day/volume/VolumeComponent.h"

namespace Elvora {

class ComponentControllerBase {
public:
    enum class ApplyPriority : std::int32_t { High = 10, Middle = 50, Low = 100 };

    virtual ~ComponentControllerBase() = default;
    ApplyPriority applyPriority = ApplyPriority::Middle;

    virtual void Init() = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& components) = 0;

    static int CompareByApplyPriority(const ComponentControllerBase& x, const ComponentControllerBase& y) {
        const auto a = static_cast<std::int32_t>(x.applyPriority), b = static_cast<std::int32_t>(y.applyPriority);
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

// The component as class C, or null when it is none: its exact class costs one type comparison, a class derived
// from C (or another class) the full cast. Controllers look their components up on every dispatch.
template <class C, class V> C* ComponentAs(V* component) {
    if (!component)
        return nullptr;
    if (typeid(*component) == typeid(C))
        return static_cast<C*>(component);
    return dynamic_cast<C*>(component);
}

// The first of a controller's components as its own class (null for none or another class).
template <class C> C* FirstComponentAs(const std::vector<std::shared_ptr<VolumeComponent>>& components) {
    return components.empty() ? nullptr : ComponentAs<C>(components.front().get());
}

} // namespace Elvora
