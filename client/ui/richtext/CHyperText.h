// client/ui/richtext/CHyperText.h
//
// CHyperText — the rich-text widget: a UI text that takes markup (CHyperTextMarkup.h), lays out the plain text
// the parsers produce, and keeps what the mesh post-processing reads: the parse results, the flattened runs of
// each region kind, and per mesh population the mapping of visible characters to glyph quads and lines.
// Setting the text always re-parses and raises the version (work started for an older version is dropped by
// the callers that check it). Regions flatten into runs that each carry the attributes of the innermost range
// covering them, in text order for nested ranges.
//
// Built here: the parse pipeline, the region flattening, the version and callbacks, the character and quad
// bookkeeping, the best-fit multiplier, the glyph effects of the mesh population (vertex offset, gradient,
// outline and shadow copies inserted into one shared stream), and the boxes of href and underline runs with the
// link clicks that hit them, the underline bars (one per line of a run, with gradient, outline and shadow
// copies, drawn last), and the inline elements: one pooled root object per inline marker under "RootHyperText",
// moved onto its placeholder at every population, holding the object the game's add callback supplies.
// Threads: main thread only; the class-wide work stack is shared by all widgets without locks.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/ui/richtext/CHyperTextMarkup.h"
#include "platform/async/Task.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI {

class CHyperText : public Platform::Text, public Platform::IPointerClickHandler {
public:
    // A run of one region kind: visible-character indexes x..y-1 (y = kOpen: to the end of the text).
    class HyperRegion {
    public:
        std::pair<std::int32_t, std::int32_t> range;
        ParamDic paramDic;
    };
    using BoundsList = std::vector<Platform::Bounds>;
    class BoundsRegion : public HyperRegion {
    public:
        // One box per laid-out line the run touches, in mesh coordinates; null when the run has none.
        std::shared_ptr<BoundsList> boundsList;
        // Returns the boxes to `instance`'s pool.
        void Reset(CHyperText& instance);
    };
    class LineInfo {
    public:
        Platform::UILineInfo info;
    };
    class VertInfo {
    public:
        std::int32_t lineIdx = 0;
    };

    // One inline element: its id ("customid_" + the customid attribute, else the marker's position), sort key,
    // marker, pooled root object ("Root_" + id) and the game's object under it.
    class HyperItem {
    public:
        std::string id;
        float sort = 0;
        CHyperTextTagMarker tagMarker;
        std::shared_ptr<Platform::SceneObject> rootGo;
        std::shared_ptr<Platform::SceneObject> userGo;
    };

    using OnClickHrefRegion = std::function<void(const BoundsRegion&)>;
    // Supplies an element's object (or none) on the main thread; the widget parents it under the element's root.
    using OnAddHyperItem = std::function<Platform::Task<std::shared_ptr<Platform::SceneObject>>(
        const std::string& id, const CHyperTextTagMarker&, std::int32_t version)>;
    // The element is gone; the game owns its object (the widget never destroys it).
    using OnRemoveHyperItem = std::function<void(const std::string& id, const CHyperTextTagMarker&,
                                                 const std::shared_ptr<Platform::SceneObject>& userGo)>;
    // A kept element has a new marker.
    using OnRefreshHyperItem =
        std::function<void(const std::string& id, const CHyperTextTagMarker&, std::int32_t version,
                           const std::shared_ptr<Platform::SceneObject>& userGo)>;
    static constexpr const char* kRootName = "RootHyperText";
    static constexpr const char* kElementRootPrefix = "Root_";
    static constexpr const char* kCustomIdPrefix = "customid_";

    static constexpr const char* kUILayerName = "UI";

    // Outline and gradient settings chosen by a run's "index".
    struct BestFitOutlineParam {
        Platform::Color effectColor{0, 0, 0, 0.5f};
        Platform::Vector2 effectDistance{1, -1};
        bool useGraphicAlpha = true;
        Platform::Vector2 offset{0, 0};
        bool open = false;
        Platform::Color color_g1{249 / 255.0f, 249 / 255.0f, 223 / 255.0f, 1};
        Platform::Color color_g2{238 / 255.0f, 229 / 255.0f, 165 / 255.0f, 1};
        float offset_g = 0;
        bool high = true;
    };
    // Shadow settings chosen by a run's "index".
    struct ShadowParam {
        Platform::Color effectColor{0, 0, 0, 0.5f};
        Platform::Vector2 effectDistance{1, -1};
        bool useGraphicAlpha = true;
    };

    // Editor-set fields.
    bool m_DescendingSort = false;
    std::vector<BestFitOutlineParam> m_BestFitOutlineParam;
    std::vector<ShadowParam> m_ShadowParam;

    // The markup: stores it, raises the version, lays out the parse output, marks the mesh dirty.
    void SetText(std::string markup) override;
    const std::string& OriginalText() const { return m_OriginalText; }
    std::int32_t Version() const { return m_Version; }
    std::int32_t CharacterCount() const { return m_CharacterCount; }
    std::int32_t VertBaseCount() const { return m_VertBaseCount; }
    const std::optional<std::vector<CHyperTextTagMarker>>& HyperTagResult() const { return m_HyperTagResult; }
    const std::optional<std::map<std::string, CHyperTextRegion>>& HyperRegionResult() const {
        return m_HyperRegionResult;
    }
    static int uiLayer();

    void Init(OnAddHyperItem onAdd, OnRemoveHyperItem onRemove, OnRefreshHyperItem onRefresh,
              OnClickHrefRegion onClickHref);
    bool CheckVersion(std::int32_t version) const { return version == m_Version; }
    void UpdateText();
    void ForceUpdate();
    void ForceMeshUpdate();
    void SetMeshDirty();

    // The quad index of a visible character, or none when it has no quad.
    std::optional<std::int32_t> GetVertBaseIndexByCharacterIndex(std::int32_t charIdx) const;
    // The best-fit multiplier of the last mesh population (1 without best fit).
    float BestFitMultiplier() const { return m_BestFitMultiplier; }

    const std::vector<HyperRegion>& BestFitOutlineRegions() const { return m_BestFitOutlineRegions; }
    const std::vector<HyperRegion>& ShadowRegions() const { return m_ShadowRegions; }
    const std::vector<HyperRegion>& VertexOffsetRegions() const { return m_VertexOffsetRegions; }
    const std::vector<BoundsRegion>& HrefRegions() const { return m_HrefRegions; }
    const std::vector<BoundsRegion>& UnderlineRegions() const { return m_UnderlineRegions; }
    const std::vector<LineInfo>& LineInfos() const { return m_LineInfos; }
    const std::vector<VertInfo>& VertInfos() const { return m_VertInfos; }

    // The flattening of a region's ranges into runs.
    template <class Run> static void ProcessHyperRegionCommon(const CHyperTextRegion& region, std::vector<Run>& list);

    // The attribute readers, class-wide.
    static std::optional<std::int32_t> ParseInt(std::string_view param, const ParamDic& d) {
        return HyperTextAttributes::ParseInt(param, d);
    }
    static std::optional<std::int64_t> ParseLong(std::string_view param, const ParamDic& d) {
        return HyperTextAttributes::ParseLong(param, d);
    }
    static std::optional<float> ParseFloat(std::string_view param, const ParamDic& d) {
        return HyperTextAttributes::ParseFloat(param, d);
    }
    static std::optional<Platform::Color> ParseColor(std::string_view param, const ParamDic& d) {
        return HyperTextAttributes::ParseColor(param, d);
    }

    // The 8-bit colour with c2's red, green and blue (times 255, truncated, low 8 bits) and c1's alpha.
    static Platform::Color32 SetRGB(Platform::Color32 c1, Platform::Color c2);
    // One shadow pass over verts[start, end): copies of the block are inserted after it and the originals
    // moved by (x, y) and recoloured; start and end then name the moved-on source block, increase grows by its size.
    static void ApplyShadowZeroAlloc(std::vector<Platform::UIVertex>& verts, Platform::Color32 color, int& start,
                                     int& end, float x, float y, bool useGraphicAlpha, int& increase);
    int GetVertIncreaseFromBeginning(std::int32_t charIdx) const;
    int GetVertIncrease(std::int32_t charIdx) const;
    void AddVertIncrease(std::int32_t charIdx, int increase);

    // A box list from the pool, or a new one; and back (a list the pool holds already is left alone).
    std::shared_ptr<BoundsList> GetBoundsList();
    void ReturnBoundsList(const std::shared_ptr<BoundsList>& boundsList);
    std::size_t BoundsListPoolSize() const { return m_BoundsListPool.size(); }
    // True when the click hit a box of an href run (the callback then ran with that run).
    bool OnPointerClick_HrefRegion(const Platform::PointerEventData& eventData);
    void OnPointerClick(Platform::PointerEventData& eventData) override { OnPointerClick_HrefRegion(eventData); }

    bool DescendingSort() const { return m_DescendingSort; }
    // Re-sorts the elements at once.
    void SetDescendingSort(bool value);
    // Removes every element (the remove callback for each) and raises the version, so an addition still pending
    // leaves its object to the game as after a re-parse.
    void Clear();
    std::shared_ptr<HyperItem> GetHyperItem(const std::string& id) const;
    const std::vector<std::shared_ptr<HyperItem>>& HyperItemsList() const { return m_HyperItemsList; }
    std::size_t RootGoPoolSize() const { return m_RootGoPool.size(); }
    std::shared_ptr<Platform::SceneObject> Root() const { return m_Root; }
    // The root's offset from the widget's pivot: ((pivot - 0.5) x size) of the rectangle.
    Platform::Vector2 GetRootOffset() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The solid block whose centre gives underline bars their fill.
    static constexpr const char* kUnderlineProbe = "\xe2\x96\xac";
    // One copy of `source` moved by (x, y) and recoloured into `temp`, added to `vh` as a quad.
    static void ApplyShadowForUnderline(Platform::VertexHelper& vh, const std::array<Platform::UIVertex, 4>& source,
                                        std::array<Platform::UIVertex, 4>& temp, Platform::Color32 color, float x,
                                        float y, bool useGraphicAlpha);
    void OnRectTransformDimensionsChange() override;

protected:
    void OnPopulateMesh(Platform::VertexHelper& vh) override;

private:
    std::string ParseText();
    void ProcessHyperRegion(const CHyperTextRegion& region);
    void RefreshCharacterVertInfo();
    bool IsCharacterVisible(std::int32_t textIdx, char32_t character, const Platform::UICharInfo& info) const;
    static bool IsCharacterHasVerts(char32_t character, const Platform::UICharInfo& info);
    // The characters x..y-1 of a run that have a quad, with their quad index, until `visit` returns false.
    template <class F> void ForEachQuad(const HyperRegion& run, F&& visit) const;
    template <class Param>
    const Param* SelectParam(const HyperRegion& run, const std::vector<Param>& params, const char* key = "index") const;
    void TryInitRoot();
    void ClearHyperItems(const std::vector<CHyperTextTagMarker>& tagMarkers);
    void ClearHyperItems();
    Platform::Task<> ProcessTagMarker(std::size_t index, CHyperTextTagMarker tagMarker, std::int32_t version);
    void SortHyperItems();
    std::shared_ptr<HyperItem> AddHyperItems(std::size_t index, const std::string& id,
                                             const CHyperTextTagMarker& tagMarker);
    void RefreshHyperItems(const std::shared_ptr<HyperItem>& item, std::size_t index, const std::string& id,
                           const CHyperTextTagMarker& tagMarker, std::int32_t version);
    std::shared_ptr<Platform::SceneObject> GetRootGo(const std::string& id);
    void ReturnRootGo(const std::shared_ptr<Platform::SceneObject>& rootGo);
    void ProcessHyperItem(Platform::VertexHelper& vh, Platform::Vector2 rootOffset, float m);
    void ProcessHyperItemMesh(Platform::VertexHelper& vh);
    void ProcessVertexOffset(Platform::VertexHelper& vh);
    void ProcessBoundsRegionOne(Platform::VertexHelper& vh, BoundsRegion& region);
    void ClearBoundsRegions(std::vector<BoundsRegion>& regions);
    void DrawUnderline(Platform::VertexHelper& vh, float m);
    void DrawUnderlineColorOne(const BestFitOutlineParam* param, Platform::Color defaultColor);
    void DrawUnderlineShadowOne(Platform::VertexHelper& vh, const ShadowParam* param);
    void DrawUnderlineOutlineOne(Platform::VertexHelper& vh, const BestFitOutlineParam* param, float m);
    void ProcessBestFitOutline_Gradient(Platform::VertexHelper& vh);
    void ProcessBestFitOutline_Outline(float m);
    void ProcessShadow();
    // The outline and shadow passes of one run over m_Verts.
    void InsertCopies(const HyperRegion& run, Platform::Color32 color, bool useGraphicAlpha,
                      const std::vector<Platform::Vector2>& shifts);

    std::string m_OriginalText;
    std::int32_t m_Version = 0;
    std::int32_t m_CharacterCount = 0;
    std::int32_t m_VertBaseCount = 0;
    std::unordered_map<std::int32_t, std::int32_t> m_VertBaseIndexDic;
    std::vector<LineInfo> m_LineInfos;
    std::vector<VertInfo> m_VertInfos;
    std::vector<HyperRegion> m_BestFitOutlineRegions;
    std::vector<HyperRegion> m_ShadowRegions;
    std::vector<HyperRegion> m_VertexOffsetRegions;
    std::vector<BoundsRegion> m_HrefRegions;
    std::vector<BoundsRegion> m_UnderlineRegions;
    std::optional<std::vector<std::int32_t>> m_InvisibleCharacterIdxList;
    std::optional<std::vector<CHyperTextTagMarker>> m_HyperTagResult;
    std::optional<std::map<std::string, CHyperTextRegion>> m_HyperRegionResult;
    OnAddHyperItem m_OnAddHyperItem;
    OnRemoveHyperItem m_OnRemoveHyperItem;
    OnRefreshHyperItem m_OnRefreshHyperItem;
    OnClickHrefRegion m_OnClickHrefRegion;
    float m_BestFitMultiplier = 1;
    std::unordered_map<std::int32_t, int> m_VertIncreaseDic;
    std::deque<std::shared_ptr<BoundsList>> m_BoundsListPool;
    std::shared_ptr<Platform::SceneObject> m_Root;
    bool m_RootInited = false;
    std::map<std::string, std::shared_ptr<HyperItem>> m_HyperItems;
    std::vector<std::shared_ptr<HyperItem>> m_HyperItemsList;
    std::deque<std::shared_ptr<Platform::SceneObject>> m_RootGoPool;

    // Class-wide work buffers of the mesh population (main thread only).
    static inline std::vector<Platform::UIVertex> m_Verts;
    static inline std::array<Platform::UIVertex, 4> m_VertsArray;
    static inline std::array<Platform::UIVertex, 4> m_VertsArray2;
    static inline std::vector<Platform::UIVertex> m_VertsOut; // the stream being built by a pass over one run
    static inline std::vector<Platform::UIVertex> m_Block;    // one character's block during its passes

    // Class-wide work stack of the flattening. Main thread only.
    static inline std::vector<const CHyperTextRegionRange*> m_Stack;
};

template <class Run> void CHyperText::ProcessHyperRegionCommon(const CHyperTextRegion& region, std::vector<Run>& list) {
    const auto& ranges = region.ranges;
    if (ranges.empty())
        return;
    auto emit = [&list](std::int32_t a, std::int32_t b, const CHyperTextRegionRange& r) {
        Run run;
        run.range = {a, b};
        run.paramDic = r.paramDic;
        list.push_back(std::move(run));
    };
    m_Stack.clear();
    std::optional<std::int32_t> c;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto& R = ranges[i];
        const auto [rx, ry] = R.indexes;
        bool pushedNow = false;
        bool placed = false;
        if (!c) {
            m_Stack.push_back(&R);
            c = rx;
            pushedNow = true;
        }
        if (i + 1 == ranges.size()) {
            while (!m_Stack.empty()) {
                const auto& T = *m_Stack.back();
                m_Stack.pop_back();
                const std::int32_t ty = T.indexes.second;
                if (*c <= rx && ry <= ty) {
                    if (*c < rx)
                        emit(*c, rx, T);
                    emit(rx, ry, R);
                    if (ry < ty)
                        emit(ry, ty, T);
                    c = ty;
                    placed = true;
                } else if (*c < ty) {
                    emit(*c, ty, T);
                    c = ty;
                }
            }
            if (!placed) {
                emit(rx, ry, R);
                c = ry;
            }
        } else if (!pushedNow) {
            while (!m_Stack.empty()) {
                const auto& T = *m_Stack.back();
                const std::int32_t ty = T.indexes.second;
                if (rx < ty) {
                    if (*c < rx)
                        emit(*c, rx, T);
                    break;
                }
                if (*c < ty)
                    emit(*c, ty, T);
                m_Stack.pop_back();
                c = ty;
            }
            m_Stack.push_back(&R);
            c = rx;
        }
    }
}

} // namespace Vorex::Client::UI
