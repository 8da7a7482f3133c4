/*
 * Fills, empties, copies and blends the component slots of a profile. Copying and both utility
 * blends go through Add and Remove, so those two keep slot and pool in step and mark the profile
 * dirty. Components are held by shared pointers, and a caller that keeps one sees later resets and
 * blends made to it. A kind for which no component can be created is skipped by the copy and the
 * blends.
 */
#include "time-of-day/volume/VolumeProfile.h"

#include "platform/log/Log.h"
#include "platform/text/FormatText.h"

namespace Elvora {

namespace {
bool InRange(int kind) {
    return kind >= 0 && kind < VolumeComponent::kKindCount;
}
} // namespace

std::shared_ptr<VolumeComponent> VolumeProfile::Add(int compIndex, bool overrides) {
    if (Has(compIndex))
        throw std::logic_error(kAlreadyExists);
    std::shared_ptr<VolumeComponent> component;
    if (InRange(compIndex) && _componentPool[compIndex]) {
        // A parked component was reset by Remove, so only a new one needs the reset below. Moving
        // it out empties the pool slot, which keeps one object from being both in use and parked.
        component = std::move(_componentPool[compIndex]);
    } else {
        component = VolumeComponentUtility::Create(VolumeComponentUtility::GetTypeByCompIndex(compIndex));
        if (!component)
            return nullptr;
        component->ResetToDefault();
    }
    component->SetAllOverridesTo(overrides);
    Components[compIndex] = component;
    isDirty = true;
    return component;
}

void VolumeProfile::Remove(int compIndex) {
    if (!Has(compIndex))
        return;
    auto component = std::move(Components[compIndex]);
    component->ResetToDefault();
    _componentPool[compIndex] = std::move(component);
    isDirty = true;
}

void VolumeProfile::RemoveAll() {
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind)
        Remove(kind);
}

int VolumeProfile::GetValidCompsCount() const {
    int count = 0;
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind)
        count += Has(kind) ? 1 : 0;
    return count;
}

std::shared_ptr<VolumeProfile> VolumeProfile::DeepCopy() const {
    auto copy = std::make_shared<VolumeProfile>(GetName());
    DeepCopy(*copy);
    return copy;
}

void VolumeProfile::DeepCopy(VolumeProfileBase& copyTo) const {
    auto* target = dynamic_cast<VolumeProfile*>(&copyTo);
    // The exact type is required: a class derived from VolumeProfile is refused too, and the
    // target stays untouched.
    if (!target || typeid(copyTo) != typeid(VolumeProfile)) {
        Platform::Log::Error(Platform::FormatText(kFailCopy, {std::to_string(ProfileId)}));
        return;
    }
    if (target == this)
        return;
    target->ProfileId = ProfileId;
    target->ProfileName = ProfileName;
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        if (!Has(kind)) {
            target->Remove(kind);
            continue;
        }
        // A component already in the target is overwritten in place, so pointers held to it stay
        // valid.
        auto into = target->Has(kind) ? target->Components[kind] : target->Add(kind, true);
        if (into)
            Components[kind]->DeepCopy(*into);
    }
}

void VolumeProfile::OnBeforeSerialize() {
    components.clear();
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind)
        if (Has(kind))
            components.push_back(Components[kind]);
}

void VolumeProfile::OnAfterDeserialize() {
    Components.fill(nullptr);
    // If two listed components share a kind, the later one takes the slot.
    for (const auto& component : components) {
        if (!component)
            continue;
        const int kind = component->EnumIndex();
        if (InRange(kind))
            Components[kind] = component;
    }
}

std::shared_ptr<VolumeComponent> VolumeProfileUtility::GetDefaultComponent(int compIndex) {
    static std::shared_ptr<VolumeProfile> _defaultProfile;
    if (!_defaultProfile)
        _defaultProfile = std::make_shared<VolumeProfile>("DefaultProfile");
    if (_defaultProfile->Has(compIndex))
        return _defaultProfile->Components[compIndex];
    return _defaultProfile->Add(compIndex, true);
}

void VolumeProfileUtility::Lerp(const VolumeProfile* from, const VolumeProfile* to, float factor,
                                VolumeProfile& result) {
    if (!from || !to) {
        Platform::Log::Error(kFailLerp);
        return;
    }
    // The result must be neither input, because it is emptied before their slots are read.
    result.RemoveAll();
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        if (!from->Has(kind) && !to->Has(kind))
            continue;
        auto into = result.Add(kind, true);
        if (!into)
            continue;
        auto a = from->Has(kind) ? from->Components[kind] : GetDefaultComponent(kind);
        auto b = to->Has(kind) ? to->Components[kind] : GetDefaultComponent(kind);
        if (!a || !b)
            continue;
        // The order matters: the result starts as a copy of the first side, and the second side is
        // then laid over it by factor.
        a->DeepCopy(*into);
        b->Override(*into, factor);
    }
}

void VolumeProfileUtility::Override(const VolumeProfile* from, VolumeProfile* to, float factor) {
    if (!from || !to)
        return;
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        if (!from->Has(kind))
            continue;
        // A kind missing from the target is added with default values first, so the source blends
        // against those. Kinds only the target has are left alone.
        auto into = to->Has(kind) ? to->Components[kind] : to->Add(kind, true);
        if (into)
            from->Components[kind]->Override(*into, factor);
    }
}

} // namespace Elvora
