#include "platform/render/LightProbes.h"

#include <memory>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
struct State {
    std::vector<std::weak_ptr<LightProbeGroup>> enabled;
    std::vector<Vector3> positions;
    int rebuilds = 0;
};
State& Probes() {
    static State state;
    return state;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "LightProbes", [] { Probes() = {}; });
} // namespace

void LightProbeGroup::OnEnable() {
    Probes().enabled.push_back(std::static_pointer_cast<LightProbeGroup>(shared_from_this()));
}

void LightProbeGroup::OnDisable() {
    std::erase_if(Probes().enabled, [this](const std::weak_ptr<LightProbeGroup>& g) {
        auto group = g.lock();
        return !group || group.get() == this;
    });
}

void LightProbes::Tetrahedralize() {
    auto& state = Probes();
    state.positions.clear();
    std::erase_if(state.enabled, [](const std::weak_ptr<LightProbeGroup>& g) { return !IsAlive(g.lock()); });
    for (const auto& weak : state.enabled)
        if (auto group = weak.lock())
            state.positions.insert(state.positions.end(), group->probePositions.begin(), group->probePositions.end());
    ++state.rebuilds;
}

const std::vector<Vector3>& LightProbes::Positions() {
    return Probes().positions;
}

int LightProbes::TetrahedralizeCount() {
    return Probes().rebuilds;
}

} // namespace Platform
