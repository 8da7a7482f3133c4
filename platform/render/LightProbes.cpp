/*
 * Keeps one process-wide state: the enabled probe groups, and a flat copy of their positions and
 * coefficients. Enabling or disabling a group touches only the group list. Tetrahedralize rebuilds
 * the copy from that list, and the lookups read the copy alone, so they show a change only after
 * the next rebuild.
 */
#include "platform/render/LightProbes.h"

#include <array>
#include <limits>
#include <memory>
#include <utility>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {
struct State {
    std::vector<std::weak_ptr<LightProbeGroup>> enabled;
    // `positions` and `probes` run in parallel: entry i of one belongs to entry i of the other.
    std::vector<Vector3> positions;
    std::vector<SphericalHarmonicsL2> probes;
    int rebuilds = 0;
    int asyncRequests = 0;
};
State& Probes() {
    static State state;
    return state;
}
// Assigning a fresh State drops the groups and the copied probes and sets both counters to 0.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "LightProbes", [] { Probes() = {}; });
} // namespace

void LightProbeGroup::OnEnable() {
    Probes().enabled.push_back(std::static_pointer_cast<LightProbeGroup>(shared_from_this()));
}

void LightProbeGroup::OnDisable() {
    // Entries whose group has expired go in the same pass.
    std::erase_if(Probes().enabled, [this](const std::weak_ptr<LightProbeGroup>& g) {
        auto group = g.lock();
        return !group || group.get() == this;
    });
}

void LightProbes::Tetrahedralize() {
    auto& state = Probes();
    state.positions.clear();
    state.probes.clear();
    std::erase_if(state.enabled, [](const std::weak_ptr<LightProbeGroup>& g) { return !IsAlive(g.lock()); });
    for (const auto& weak : state.enabled)
        if (auto group = weak.lock()) {
            state.positions.insert(state.positions.end(), group->probePositions.begin(), group->probePositions.end());
            // Pushes one probe per position even where the group has too few, or the groups after
            // it would be paired with the wrong positions.
            for (std::size_t i = 0; i < group->probePositions.size(); ++i)
                state.probes.push_back(i < group->bakedProbes.size() ? group->bakedProbes[i] : SphericalHarmonicsL2{});
        }
    ++state.rebuilds;
}

// The nested call counts too, so an asynchronous request raises both counters.
void LightProbes::TetrahedralizeAsync() {
    ++Probes().asyncRequests;
    Tetrahedralize();
}

// Refers to the live list, which the next Tetrahedralize clears and refills.
const std::vector<SphericalHarmonicsL2>& LightProbes::BakedProbes() {
    return Probes().probes;
}

SphericalHarmonicsL2 LightProbes::GetInterpolatedProbe(Vector3 position) {
    const auto& state = Probes();
    SphericalHarmonicsL2 out;
    constexpr int kNearest = 4;
    std::array<std::pair<float, int>, kNearest> nearest;
    // Index -1 marks an unused slot, and infinity lets any finite distance take it.
    nearest.fill({std::numeric_limits<float>::infinity(), -1});
    for (int i = 0; i < static_cast<int>(state.positions.size()); ++i) {
        const Vector3 d = state.positions[static_cast<std::size_t>(i)] - position;
        const float distance = d.Magnitude();
        // An exact hit also has to leave here because the weights below divide by the distance.
        if (distance == 0) {
            return state.probes[static_cast<std::size_t>(i)];
        }
        // Keeps the slots sorted, nearest first. Distance 2 arriving at 1, 4, inf, inf shifts from
        // the back and gives 1, 2, 4, inf. On a tie the earlier probe stays ahead.
        for (int k = 0; k < kNearest; ++k)
            if (distance < nearest[static_cast<std::size_t>(k)].first) {
                for (int m = kNearest - 1; m > k; --m)
                    nearest[static_cast<std::size_t>(m)] = nearest[static_cast<std::size_t>(m - 1)];
                nearest[static_cast<std::size_t>(k)] = {distance, i};
                break;
            }
    }
    float total = 0;
    for (const auto& [distance, index] : nearest)
        if (index >= 0)
            total += 1 / distance;
    for (const auto& [distance, index] : nearest) {
        if (index < 0)
            continue;
        // Dividing by the total makes the weights add up to 1: distances 1 and 3 give 0.75 and
        // 0.25.
        const float w = (1 / distance) / total;
        const auto& probe = state.probes[static_cast<std::size_t>(index)];
        for (int c = 0; c < SphericalHarmonicsL2::kChannels; ++c)
            for (int j = 0; j < SphericalHarmonicsL2::kCoefficients; ++j)
                out(c, j) += probe(c, j) * w;
    }
    return out;
}

int LightProbes::TetrahedralizeAsyncCount() {
    return Probes().asyncRequests;
}

const std::vector<Vector3>& LightProbes::Positions() {
    return Probes().positions;
}

int LightProbes::TetrahedralizeCount() {
    return Probes().rebuilds;
}

} // namespace Platform
