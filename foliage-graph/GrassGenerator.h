// foliage-graph/GrassGenerator.h
//
// GrassGenerator — the node that ends the placement graph. One layer per grass kind and tier, tier-major (kind k of
// tier t at t x K + k); each layer reads a density, a mask and a scale grid, keeps them as RFloat textures of the
// graph's resolution (real, mask, scale and view = real - mask), and Process turns each layer that has a kind
// into one count byte per cell and a prototype.
//  - A count byte is trunc(clamp01(view) x the kind's m_PerUnitNum) with the count held to 255 (a byte's range) and
//    a not-a-number view counted as 0. A kind asking for more than 255 per cell is refused at edit
//    (AddPrototype, SetLayerKind: -1 / false, logged).
//  - A prototype owns a copy of its layer's scale grid (m_Resolution squared values): replacing the layer's
//    textures on a resolution change, or deleting the node, never reaches a prototype the component still reads.
//  - A layer whose inputs carry nothing keeps its data (painted with SetBaseData and friends, or an earlier
//    evaluation). Layer data is not stored with the graph.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foliage-graph/Generator.h"
#include "foliage-graph/Matrix.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/GeneratorsAsset.h"

namespace Platform {
class Texture2D;
}
namespace Foliage {
class FoliageMagic;
}

namespace FoliageGraph {

class GeneratorsAsset;

class GrassGenerator : public OutputGenerator, public Foliage::GrassGenerator {
public:
    static constexpr std::int32_t kMaxPerUnitNum = 255;
    static constexpr const char* kPerUnitNumRefused = "Grass kind refused: more than 255 per cell: ";

    struct Layer {
        std::shared_ptr<InputNode> m_Input;
        std::shared_ptr<InputNode> m_Mask;
        std::shared_ptr<InputNode> m_Scale;
        std::shared_ptr<Foliage::FoliageLayer> m_FoliageLayer;
        std::int32_t m_Resolution = 0;
        std::int32_t m_TierIndex = 0;
        std::int32_t m_State = 1;
        std::shared_ptr<Platform::Texture2D> m_RealTexture;
        std::shared_ptr<Platform::Texture2D> m_MaskTexture;
        std::shared_ptr<Platform::Texture2D> m_ScaleTexture;
        bool m_IsDirty = true;
        std::shared_ptr<Platform::Texture2D> m_ViewTexture;
        bool m_bSelected = false;

        void Init(std::int32_t size);
        void CreateShowTexture(std::shared_ptr<Platform::Texture2D>& texture);
        void SyncMatrixToData(const Matrix& matrix);
        void SyncDataToView();
        void ApplyForPreView();
        void UnlinkInput();
        void SetMaskData(const Platform::Texture2D* pTexture, const Platform::Texture2D* pBeforeMask);
        void SetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                         const std::vector<float>& buffer);
        void SetMaskData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                         const std::vector<float>& buffer);
        void SetScaleData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                          const std::vector<float>& buffer);
        std::vector<float> GetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t width,
                                       std::int32_t height) const;
        std::vector<float> GetMaskData(std::int32_t xBase, std::int32_t yBase, std::int32_t width,
                                       std::int32_t height) const;
        std::vector<float> GetScaleData(std::int32_t xBase, std::int32_t yBase, std::int32_t width,
                                        std::int32_t height) const;
        void ClearDataGrass();
        void ClearDataMask();
        void ClearDataScale();
        bool CheckLayerState();
        std::vector<std::uint8_t> GetLayerViewDataUndo();
        // The count bytes of the view (see the file comment); empty without a kind.
        std::vector<std::uint8_t> CountBytes() const;
        std::vector<float> ScaleValues() const;
        std::int32_t Resolution() const { return m_Resolution; }
    };

    struct LayerGroup {
        Platform::Rect m_GuiRect;
        std::int32_t m_Tier = 0;
    };

    std::string_view TypeName() const override { return "GrassGenerator"; }
    std::vector<InputNode*> Inputs() override;
    void Generate(std::int32_t resolution, Results& results) override;
    float WindowWidth() const override { return 210; }
    void SetGuiRect(Platform::Rect rect) override;
    void Save(NodeRecord& record) const override;
    void Load(const NodeRecord& record, const std::string& file, const std::string& where,
              const GraphAssets& assets) override;

    void Process(Results& results, GeneratorsAsset& gens);
    void SetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                     std::int32_t index, const std::vector<float>& buffer) override;
    void ApplyCalcMaskLayer(const std::vector<std::shared_ptr<Platform::Texture2D>>& pMaskList,
                            const std::vector<std::shared_ptr<Platform::Texture2D>>& pTierMaskList);
    void SyncToFoliagePrototype(Foliage::FoliageMagic& foliage);
    std::int32_t AddPrototype(Foliage::FoliageMagic& foliage, const Foliage::FoliagePrototype& srcPrototype);
    void RemovePrototype(Foliage::FoliageMagic& foliage, std::int32_t selected);
    std::int32_t ReplacePrototype(Foliage::FoliageMagic&, std::int32_t, const Layer&) { return 0; }
    void SetTierNum(Foliage::FoliageMagic& foliage, std::int32_t nOldTier, std::int32_t nNewTier);
    // Gives layer `index` the kind `kind`; false (logged, nothing changed) for a kind above 255 per cell.
    bool SetLayerKind(std::int32_t index, std::shared_ptr<Foliage::FoliageLayer> kind);
    void InitGUI(const Foliage::FoliageMagic& foliage);

    std::vector<Layer> m_BaseLayers;
    std::vector<LayerGroup> m_LayerGroups;
    std::int32_t m_LayerSelected = -1;

private:
    std::vector<std::shared_ptr<Foliage::FoliagePrototype>> BuildPrototypes(std::int32_t tiers);
};

} // namespace FoliageGraph
