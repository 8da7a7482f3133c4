/*
 * Keeps the process-wide list of probes and the HDR decode vectors. A probe under construction has
 * no shared owner yet, so the constructor files a raw pointer as pending, and AllProbes later
 * turns it into a weak reference. The list therefore never keeps a probe alive.
 */
#include "platform/render/ReflectionProbe.h"

#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {
struct State {
    std::vector<std::weak_ptr<ReflectionProbe>> probes;
    std::vector<ReflectionProbe*> pending; // made but not yet reachable as shared objects
    std::vector<Vector4> hdrDecode;
};
State& Probes() {
    static State state;
    return state;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "ReflectionProbe", [] { Probes() = {}; });

// The predicate also fills the probes list; erase_if tests each element once, so no probe is added
// twice. A probe without a shared owner stays pending.
void Adopt(State& state) {
    // Probes made since the last listing become shared once their owner holds them.
    std::erase_if(state.pending, [&state](ReflectionProbe* probe) {
        auto shared = std::dynamic_pointer_cast<ReflectionProbe>(probe->weak_from_this().lock());
        if (!shared)
            return false;
        state.probes.push_back(shared);
        return true;
    });
}
} // namespace

ReflectionProbe::ReflectionProbe() {
    Probes().pending.push_back(this);
}

// Without this, a probe destroyed before any listing would leave a dangling pointer for Adopt to
// follow.
ReflectionProbe::~ReflectionProbe() {
    std::erase(Probes().pending, this);
}

// Bounds takes half sizes: the default size of 10 gives 5 each way. Without a transform the centre
// is used as it is.
Bounds ReflectionProbe::WorldBounds() const {
    const auto transform = GetTransform();
    return {transform ? transform->TransformPoint(center) : center, size * 0.5f};
}

std::vector<std::shared_ptr<ReflectionProbe>> ReflectionProbe::AllProbes() {
    auto& state = Probes();
    Adopt(state);
    std::erase_if(state.probes, [](const std::weak_ptr<ReflectionProbe>& p) { return !IsAlive(p.lock()); });
    std::vector<std::shared_ptr<ReflectionProbe>> out;
    out.reserve(state.probes.size());
    for (const auto& weak : state.probes)
        out.push_back(weak.lock());
    return out;
}

void ReflectionProbe::SetGlobalHDRDecodeValues(const std::vector<Vector4>& values) {
    Probes().hdrDecode = values;
}

const std::vector<Vector4>& ReflectionProbe::GlobalHDRDecodeValues() {
    return Probes().hdrDecode;
}

} // namespace Platform
