// foliage-tools/PathDefine.h
//
// PathDefine — the default asset paths of the foliage tools: templates and height files "Default", foliage layers
// under "Assets/FoliageLayer". Parse reads nothing yet: the defaults stand.
#pragma once
#include <string>

namespace Foliage {

struct PathDefine {
    static inline std::string PrefabFilePath = "Default";
    static inline std::string HeightFilePath = "Default";
    static inline std::string FoliageLayerPath = "Assets/FoliageLayer";

    static void Parse() {}
};

} // namespace Foliage
