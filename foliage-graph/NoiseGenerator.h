// foliage-graph/NoiseGenerator.h
//
// NoiseGenerator — adds seeded fractal noise to its input (a zero grid without one): per cell (x outer, z inner)
// v = clamp01((m_High - m_Low) x LegacyFractal(x + trunc(offset.x), z + trunc(offset.y)) + m_Low), added to the
// cell without a second clamp. The octave count is trunc(log2 m_Size) + 1 and the noise scale m_Size / 512 x the
// resolution, so a feature keeps its share of the map at every resolution. Equal settings and seeds give equal
// grids.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"
#include "platform/engine/Math.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

class NoiseGenerator : public Generator {
public:
    enum class Type : std::int32_t { Builtin = 0, Linear = 1, Perlin = 2, Simplex = 3 };

    std::string_view TypeName() const override { return "NoiseGenerator"; }
    std::vector<InputNode*> Inputs() override;
    std::vector<OutputNode*> Outputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;
    void Init();
    // trunc(log2 size) + 1, the logarithm taken in double precision and truncated after narrowing to float.
    static std::int32_t Octaves(float size);

    std::int32_t m_Seed = 12345;
    float m_High = 1;
    float m_Low = 0;
    float m_Size = 200;
    float m_Detail = 0.5f;
    float m_Durbulence = 0;
    Platform::Vector2 m_Offset{0, 0};
    Type m_Type = Type::Builtin;
    bool m_bDirty = false;
    std::shared_ptr<Platform::Texture2D> m_Texture;
    std::shared_ptr<InputNode> m_Input;
    std::shared_ptr<OutputNode> m_Output;
};

} // namespace FoliageGraph
