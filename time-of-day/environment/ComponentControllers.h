// time-of-day/environment/ComponentControllers.h
//
// The 22 component controllers of the environment, each serving its kind (and the further kinds it reads), and
// the fixed table the environment manager registers them from: registration order, kinds (main kind first) and
// dispatch position. The lighting, fog, wind, water, rim-light, post-processing, sky, sun, moon and star
// controllers live in lighting/ and sky/, the precipitation, lightning and cloud controllers with the weather
// (time-of-day/weather). The table is defined at the top of the library (time-of-day/ControllerTable.cpp), where the
// controllers of every floor are visible. The lightning controllers apply last (Low, set in their Init).
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "time-of-day/environment/ComponentControllerBase.h"
#include "time-of-day/environment/lighting/EnvironmentLighting.h"
#include "time-of-day/environment/lighting/WindWaterControllers.h"
#include "time-of-day/environment/sky/CelestialControllers.h"
#include "time-of-day/environment/sky/SkyController.h"

namespace Elvora {

// A controller whose renderer work is still to come: all four operations do nothing.
class PendingController : public ComponentControllerBase {
public:
    void Init() override {}
    void Begin() override {}
    void End() override {}
    void Apply(const std::vector<std::shared_ptr<VolumeComponent>>& /*components*/) override {}
};


// One row of the registration table.
struct ControllerRegistration {
    const std::type_info* type;
    std::function<std::shared_ptr<ComponentControllerBase>()> make;
    std::vector<int> kinds;
    // 1-based place in the dispatch order.
    int dispatchPosition;
};

// The 22 controllers in registration order.
const std::vector<ControllerRegistration>& ControllerTable();

} // namespace Elvora
