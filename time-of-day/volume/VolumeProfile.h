// time-of-day/volume/VolumeProfile.h
//
// VolumeProfile — an environment look: 22 slots, one per component kind, each empty or holding one component.
// Kinds are array indices, so lookups, presence tests and copies never search. Removing a kind resets its
// component and parks it in the profile's pool; the next Add of that kind takes it back, so RemoveAll followed by
// adds (what Lerp does on every call) allocates no new component after each kind's first use. Add on an occupied
// kind raises std::logic_error ("Component already exists in the volume") and leaves the profile as it was.
// DeepCopy(copyTo) makes copyTo hold exactly this profile's kinds, each component its own object.
// VolumeProfileUtility blends two profiles into a result (a kind on one side only blends against the kind's
// default component) and stacks one profile onto another in place.
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "time-of-day/volume/VolumeComponent.h"

namespace Elvora {

enum class VolumeProfileType : std::int32_t { Single = 0, Cycle = 1 };

class VolumeProfileBase : public Platform::ScriptableObject {
public:
    using Platform::ScriptableObject::ScriptableObject;
    std::string Identify;
    std::int32_t ProfileId = 0;
    std::string ProfileName;

    virtual VolumeProfileType GetProfileType() const = 0;
    virtual std::shared_ptr<VolumeProfileBase> DeepCopyBase() const = 0;
    virtual void DeepCopy(VolumeProfileBase& copyTo) const = 0;
};

class VolumeProfile : public VolumeProfileBase {
public:
    static constexpr const char* kAlreadyExists = "Component already exists in the volume";
    static constexpr const char* kFailCopy = "Fail to copy Profile, id:{0}";

    using VolumeProfileBase::VolumeProfileBase;
    VolumeProfileType GetProfileType() const override { return VolumeProfileType::Single; }

    std::array<std::shared_ptr<VolumeComponent>, VolumeComponent::kKindCount> Components{};
    std::array<std::shared_ptr<VolumeComponent>, VolumeComponent::kKindCount> _componentPool{};
    std::vector<std::shared_ptr<VolumeComponent>> components;
    bool isDirty = true;

    bool Has(int compIndex) const {
        return compIndex >= 0 && compIndex < VolumeComponent::kKindCount && Platform::IsAlive(Components[compIndex]);
    }
    std::shared_ptr<VolumeComponent> Add(int compIndex, bool overrides);
    void Remove(int compIndex);
    void RemoveAll();
    // The component of T's kind (or of `compIndex`); false when absent. A present component that is not a T
    // raises std::bad_cast.
    template <class T> bool TryGet(std::shared_ptr<T>& component) const {
        return TryGet(VolumeComponentUtility::CompTypeToEnumIndex(&Platform::Reflection::TypeOf<T>()), component);
    }
    template <class T> bool TryGet(int compIndex, std::shared_ptr<T>& component) const {
        component.reset();
        if (!Has(compIndex))
            return false;
        component = std::dynamic_pointer_cast<T>(Components[compIndex]);
        if (!component)
            throw std::bad_cast();
        return true;
    }
    template <class T> bool TryGet(const Platform::Reflection::Type* type, std::shared_ptr<T>& component) const {
        return TryGet(VolumeComponentUtility::CompTypeToEnumIndex(type), component);
    }
    int GetValidCompsCount() const;
    std::shared_ptr<VolumeProfile> DeepCopy() const;
    std::shared_ptr<VolumeProfileBase> DeepCopyBase() const override { return DeepCopy(); }
    void DeepCopy(VolumeProfileBase& copyTo) const override;
    void Reset() { isDirty = true; }

    // `components` becomes the occupied slots in kind order.
    void OnBeforeSerialize();
    // Every slot is cleared; each listed component goes to the slot of its EnumIndex().
    void OnAfterDeserialize();
};

class VolumeProfileUtility {
public:
    static constexpr const char* kFailLerp = "Fail to lerp VolumeProfile. from or to is null.";
    // The kind's component of the shared default profile: construction defaults, every flag on.
    static std::shared_ptr<VolumeComponent> GetDefaultComponent(int compIndex);
    static void Lerp(const VolumeProfile* from, const VolumeProfile* to, float factor, VolumeProfile& result);
    static void Override(const VolumeProfile* from, VolumeProfile* to, float factor);
};

} // namespace Elvora
