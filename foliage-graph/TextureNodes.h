// foliage-graph/TextureNodes.h
//
// The source nodes of the placement graph: no inputs, grids of the graph's resolution on their outputs.
//  - TextureInput: the picture's four channels on outputs R, G, B, A, read again at every generation (bilinear
//    samples at (x / resolution, z / resolution)); without a picture the grids stay as they were (zeros after a
//    resolution change).
//  - TextureMask: one grid that lives with the node, filled by a top-down capture (Photograph: a temporary
//    orthographic camera straight down over the grass area renders once into a target that is read back, and the
//    grid takes its alpha) or by a channel of a picture (LoadFromPicture); a resolution change makes it zeros until
//    the next capture or load. Generation publishes the grid as it is.
//  - TierMask: a new grid from the alpha of the tier's mask texture at every generation; without a mask texture its
//    output keeps the value it had.
// Threads: main thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"
#include "platform/engine/Math.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

class TextureInput : public Generator {
public:
    struct Channel {
        std::shared_ptr<OutputNode> m_Output;
        std::shared_ptr<Matrix> m_Matrix = std::make_shared<Matrix>();
        std::string m_Name;
    };

    std::string_view TypeName() const override { return "TextureInput"; }
    std::vector<OutputNode*> Outputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;
    void Init();
    void CheckLoadTexture();

    std::array<Channel, 4> m_Channels{
        Channel{nullptr, std::make_shared<Matrix>(), "R"}, Channel{nullptr, std::make_shared<Matrix>(), "G"},
        Channel{nullptr, std::make_shared<Matrix>(), "B"}, Channel{nullptr, std::make_shared<Matrix>(), "A"}};
    std::shared_ptr<Platform::Texture2D> m_Texture;
    bool m_IsDirty = false;
};

class TextureMask : public Generator {
public:
    enum class TexCreateType : std::int32_t { _TopView = 0, _LocalFile = 1 };
    enum class TexChannel : std::int32_t { _R = 0, _G = 1, _B = 2, _A = 3 };

    std::string_view TypeName() const override { return "TextureMask"; }
    std::vector<OutputNode*> Outputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;
    void Init();
    void SyncDataToTexture();
    // Captures the area nSize metres wide at vOffset from above into the grid.
    void Photograph(std::int32_t nSize, Platform::Vector2 vOffset);
    // The grid from channel m_UseChannel of m_LocalTexture (nothing without one).
    void LoadFromPicture();

    std::shared_ptr<OutputNode> m_Output;
    std::shared_ptr<Matrix> m_Matrix;
    TexCreateType m_CType = TexCreateType::_TopView;
    TexChannel m_UseChannel = TexChannel::_A;
    std::int32_t m_ViewMask = 0;
    std::shared_ptr<Platform::Texture2D> m_LocalTexture;
    std::int32_t m_MapSize = 0;
    Platform::Vector2 m_Offset{0, 0};
    std::shared_ptr<Platform::Texture2D> m_Texture;
    bool m_IsDirty = false;
};

class TierMask : public Generator {
public:
    std::string_view TypeName() const override { return "TierMask"; }
    std::vector<OutputNode*> Outputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;

    std::shared_ptr<Platform::Texture2D> m_MaskTexture;
    std::shared_ptr<OutputNode> m_Output;
    std::int32_t m_TierIndex = 0;
};

} // namespace FoliageGraph
