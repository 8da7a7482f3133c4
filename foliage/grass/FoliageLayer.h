// foliage/grass/FoliageLayer.h
//
// The settings records around grass prototypes.
//  - FoliageLayer: one kind of grass (its model, scale range, full-density count). Stored as JSON with these
//    field names; m_Asset is stored as the model template's path and bound to the loaded template by the caller.
//  - TierHeights: multi-tier heights, one word per cell (bits 0-5 the tier mask, bits 6-31 the index of the
//    first present tier's height in m_Heights). GetValue answers 0.0 (no height) for an absent tier, and also for
//    a word whose heights lie past m_Heights, so a short record never reads past its list.
//  - BigWorldFoliageSetting: the grass level-of-detail defaults.
//  - LoadFoliageLayer / LoadTierHeights: parse and check a stored record; a bad shape throws FoliageRecordError
//    naming the file and the field, and the caller's record is left untouched.
//  - FoliageHash: 32-bit FNV-1a over the UTF-8 bytes of a name; seeds grass placement, so it is fixed for good.
// Threads: plain data; any thread that owns the record.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {
class SceneObject;
}

namespace Foliage {

std::int32_t FoliageHash(std::string_view name);

class FoliageRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FoliageLayer {
    std::string m_Name;
    std::shared_ptr<Platform::SceneObject> m_Asset;
    std::string m_AssetPath;
    float m_MinScale = 1;
    float m_MaxScale = 2;
    std::int32_t m_PerUnitNum = 8;
    float m_MinFactor = 1;
    float m_MaxFactor = 1;

    std::string GetDescription() const;
};

struct TierHeights {
    std::int32_t m_Resolution = 513;
    std::vector<std::uint32_t> m_TierOffset;
    std::vector<float> m_Heights;
    std::vector<float> m_TempHeight;

    void Init(std::int32_t nCount);
    void SetValue(std::int32_t index, std::uint8_t bit, const std::vector<float>& value);
    void EndWrite();
    bool IsValidData() const;
    float GetValue(std::int32_t nTier, std::int32_t x, std::int32_t z) const;
};

struct BigWorldFoliageSetting {
    std::int32_t m_PatchSamples = 16;
    Platform::Vector3 m_LODDistance{10, 30, 80};
    Platform::Vector3 m_LODPercentage{1, 0.7f, 0.4f};
    std::int32_t m_InstancedLayer = 0;
};

// `fileName` names the record in errors; m_Name becomes the file's stem when the text carries none.
FoliageLayer LoadFoliageLayer(std::string_view text, const std::string& fileName);
TierHeights LoadTierHeights(std::string_view text, const std::string& fileName);

} // namespace Foliage
