// foliage-graph/CurveGenerator.h
//
// CurveGenerator — remaps every cell of its input through a curve (cell value in, curve value out; no clamping).
// The default curve is the identity ramp (keys (0, 0) and (1, 1), tangents 1). Without an input nothing is
// published and the preview is cleared. Reversal flips the curve within min.y..max.y (value v -> min.y + max.y - v,
// tangents negated); min and max only frame the curve and drive Reversal, generation ignores them.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"
#include "platform/engine/AnimationCurve.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

class CurveGenerator : public Generator {
public:
    CurveGenerator();

    std::string_view TypeName() const override { return "CurveGenerator"; }
    std::vector<InputNode*> Inputs() override;
    std::vector<OutputNode*> Outputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;
    void Init();
    void Reversal();

    Platform::AnimationCurve curve;
    Platform::Vector2 min{0, 0};
    Platform::Vector2 max{1, 1};
    std::shared_ptr<InputNode> m_Input;
    std::shared_ptr<OutputNode> m_Output;
    std::shared_ptr<Platform::Texture2D> m_Texture;
};

} // namespace FoliageGraph
