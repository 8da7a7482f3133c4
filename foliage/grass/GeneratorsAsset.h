// foliage/grass/GeneratorsAsset.h
//
// The placement graph as the grass component's generated mode sees it. The graph itself (its nodes, results and
// editor layout) lives with the placement graph; the component holds one through this interface and a factory the
// graph installs (GeneratorsAsset::Factory), so it builds and tests without it.
//  - GrassGenerator: the graph's grass output node; SetBaseData takes a rectangle of cells and a float buffer.
//  - GeneratorsAsset: finds its grass generator (none without one), adds one at a position, has or makes an editor
//    layout, clears one generator's result from the ready set or every result, and runs its calculation for a
//    component and a generator (none: every output), which hands the component its layers through
//    SetFoliageData, PaintLayer and SetPrototypes.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"

namespace Foliage {

class FoliageMagic;

class GrassGenerator {
public:
    virtual ~GrassGenerator() = default;
    virtual void SetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth, std::int32_t totalHeight,
                             std::int32_t detailIndex, const std::vector<float>& buffer) = 0;
};

class GeneratorsAsset {
public:
    virtual ~GeneratorsAsset() = default;
    virtual GrassGenerator* GetGrassGenerator() = 0;
    virtual void AddGrassGenerator(Platform::Vector2 position) = 0;
    virtual bool HasLayout() const = 0;
    virtual void CreateLayout() = 0;
    virtual void ClearResults(GrassGenerator* gen) = 0;
    virtual void ClearResults() = 0;
    virtual void Calculate(FoliageMagic& component, GrassGenerator* gen) = 0;

    // Makes an empty graph; unset until the placement graph installs one.
    static inline std::function<std::shared_ptr<GeneratorsAsset>()> Factory;
};

} // namespace Foliage
