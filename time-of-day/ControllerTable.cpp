// The controller table: here, above every floor, since its rows name controllers of the environment and of
// the weather.
#include "time-of-day/environment/ComponentControllers.h"
#include "time-of-day/weather/CloudControllers.h"
#include "time-of-day/weather/LightningControllers.h"
#include "time-of-day/weather/PrecipitationControllers.h"

namespace Elvora {

namespace {
// The row stores a factory, not a controller: each call of make builds a new C. The type_info
// address stays valid for the whole run.
template <class C> ControllerRegistration Row(std::vector<int> kinds, int dispatchPosition) {
    return {&typeid(C), [] { return std::make_shared<C>(); }, std::move(kinds), dispatchPosition};
}
} // namespace

// The table is built on the first call and never changes, so callers may keep the reference and do
// not depend on the order of static initialisation.
const std::vector<ControllerRegistration>& ControllerTable() {
    // Row order and dispatch order are independent: SunController is the fifth row but is
    // dispatched third. The positions use 1 to 22 once each, and the first kinds 0 to 21 once
    // each; a new row has to keep both free of duplicates.
    static const std::vector<ControllerRegistration> table = {
        Row<AgileCloudController>({0}, 1),
        Row<XenCloudController>({12}, 8),
        Row<FogController>({1}, 9),
        Row<SkyController>({7}, 10),
        Row<SunController>({10, 4}, 3),
        Row<MoonController>({3, 4}, 11),
        Row<SnowController>({8}, 5),
        Row<RainController>({6}, 7),
        Row<StarController>({9}, 19),
        Row<PostProcessController>({5}, 12),
        Row<LightningController>({2}, 22),
        Row<EnvironmentController>({4}, 13),
        Row<WindController>({11}, 14),
        Row<BilinearFogController>({13}, 15),
        Row<WaterController>({14}, 16),
        Row<FallenLeavesController>({15}, 17),
        Row<FakeSkyShadowController>({16}, 6),
        Row<PSRimLightController>({17}, 18),
        Row<AshController>({18}, 4),
        Row<MultiLightningsController>({19}, 21),
        Row<SixDirLightCloudsController>({20}, 2),
        Row<SixDirTiledCloudsController>({21}, 20),
    };
    return table;
}

} // namespace Elvora
