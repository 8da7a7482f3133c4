// foliage-graph/BlendGenerator.h
//
// BlendGenerator — stacks grids layer over layer as an image editor does: layer 0 is the base, each further linked
// layer is merged onto the running result with its function and opacity (r' = (1 - opacity) x a + opacity x f(a, b),
// in place, so later layers see earlier ones), and the result is clamped to 0..1 with not-a-number cells (divide
// by 0, or opacity 0 times an infinite quotient) counted as 0. `overlay` and `hardLight` take the 2ab branch at
// exactly 0.5.
//  - One layer only: the base input's object itself is published (no copy, no clamp).
//  - An unlinked base gives a zero grid of the resolution; an unlinked layer is skipped; a layer grid smaller than
//    the base is merged over the cells it has.
//  - No layers at all: nothing is published.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

class BlendGenerator : public Generator {
public:
    enum class Algorithm : std::int32_t {
        mix = 0,
        add = 1,
        subtract = 2,
        multiply = 3,
        divide = 4,
        difference = 5,
        min = 6,
        max = 7,
        overlay = 8,
        hardLight = 9,
        softLight = 10
    };
    using BlendFunc = float (*)(float a, float b);

    struct Layer {
        std::shared_ptr<InputNode> m_Input;
        Algorithm m_Algorithm = Algorithm::add;
        float m_Opacity = 1;
    };

    BlendGenerator();

    // The function of `algorithm`; a value outside 0..10 gives mix's.
    static BlendFunc GetAlgorithm(Algorithm algorithm);

    std::string_view TypeName() const override { return "BlendGenerator"; }
    std::vector<InputNode*> Inputs() override;
    std::vector<OutputNode*> Outputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;
    void SyncDataToTexture();

    std::shared_ptr<Platform::Texture2D> m_Texture;
    std::shared_ptr<Matrix> m_Data;
    bool m_IsDirty = false;
    std::shared_ptr<OutputNode> m_Output;
    std::vector<Layer> m_Layers;
    std::int32_t m_GuiSelected = -1;
};

} // namespace FoliageGraph
