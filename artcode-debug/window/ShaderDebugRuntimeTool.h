// artcode-debug/window/ShaderDebugRuntimeTool.h
//
// ShaderDebugRuntimeTool — the on-device shader debug window: the debug outputs as an expandable tree in a recycled
// list, the favourites list beside it (FavoriteRuntime), and the controls, each writing straight into the debug
// globals (ShaderDebug): debug output on/off ("DEBUG"), the main camera's post-processing on/off, the selected
// output ("<id>:<name>"), the view mode ("普通"/"伪色卡"; the colour card shows only for the card), the channel mask,
// the range preset (its limits go to the slider, which reports its current pair again unchanged), the range slider
// (the view range and the card labels) and the card. Set-up runs once, when the window wakes: the id and
// favourites assets, when given, replace the files; a missing or broken id file is shown in the selection text and
// logged, and the window stays empty. The list is rebuilt on the frame after it is marked dirty; disabling the
// window switches "DEBUG" off (the toggle keeps its state). CreateWindow builds the window's object with every
// control assigned, as the window's asset would.
// ShaderDebugField — one row: indented by depth, the favourite toggle only on output rows (set without raising its
// change), the arrow hidden on outputs and turned on expanded folders, the selected colours on the selected row; in
// the favourites list the full path, unindented. FavoriteRuntime — the favourites list over ShaderDebugData's
// Favorites.
// Threads: main thread only.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "artcode-debug/shader-debug/ShaderDebugData.h"
#include "artcode-debug/ui/RecycledListView.h"
#include "artcode-debug/ui/RuntimeFields.h"
#include "artcode-debug/ui/UISkin.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Toggle.h"

namespace Platform {
class TextAsset;
}

namespace ArtCode::TATools {

class ShaderDebugRuntimeTool;

class ShaderDebugField : public RecycledListItem {
public:
    enum class ExpandedState : int { Collapsed = 0, Expanded = 1, ArrowHidden = 2 };
    static constexpr float INACTIVE_ITEM_TEXT_ALPHA = 0.57f;
    static constexpr float TEXT_X_OFFSET = 35;

    std::shared_ptr<Platform::Text> nameText;
    std::shared_ptr<Platform::Image> expandArrow;
    std::shared_ptr<Platform::Toggle> favoriteToggle;
    std::shared_ptr<Platform::Image> background;
    FieldData* Data = nullptr;
    bool favoriteMode = false;
    // The content's indent and the name's x, as laid out.
    float contentIndent = 0;
    float nameX = 0;

    void Initialize(std::function<void()> onToggle, std::function<void()> onfavorite, bool favorites);
    void SetSkin(const std::shared_ptr<UISkin>& skin);
    void SetContent(FieldData* data);
    void RefreshName();
    void RefreshName(const std::string& name);
    bool IsSelected() const { return m_isSelected; }
    void SetIsSelected(bool selected);
    ExpandedState IsExpanded() const { return m_isExpanded; }
    void SetIsExpanded(ExpandedState state);
    void Refresh();
    void ToggleExpandedState();
    // The favourite toggle changed to `on` (also what a tap on it does).
    void OnFavoriteChanged(bool on);

private:
    std::shared_ptr<UISkin> m_skin;
    SkinTracker m_tracker;
    bool m_isSelected = false;
    ExpandedState m_isExpanded = ExpandedState::Collapsed;
    std::function<void()> onToggle;
    std::function<void()> onFavorite;
};

class FavoriteRuntime : public SkinnedWindow, public IListViewAdapter {
public:
    std::shared_ptr<RecycledListView> listView;
    std::shared_ptr<Platform::Text> titleText;
    ShaderDebugRuntimeTool* runtimeTool = nullptr;

    void Initialize();
    int ItemCount() const { return totalItemCount; }
    void SetListViewDirty() { isListViewDirty = true; }
    void RefreshListView();
    void RefreshSkin() override;
    void Update() override;

    int Count() const override { return totalItemCount; }
    float ItemHeight() const override;
    std::shared_ptr<RecycledListItem> CreateItem(const std::shared_ptr<Platform::RectTransform>& parent) override;
    void SetItemContent(RecycledListItem& item) override;
    void OnItemClicked(RecycledListItem& item) override;

private:
    bool initialized = false;
    bool isListViewDirty = true;
    int totalItemCount = 0;
    std::vector<std::shared_ptr<ShaderDebugField>> drawers;
};

class ShaderDebugRuntimeTool : public SkinnedWindow, public IListViewAdapter {
public:
    enum class RangeType : int {
        Range0_1 = 0,
        Range0_10 = 1,
        Range0_100 = 2,
        Range0_100000 = 3,
        Range20 = 4,
        Range100 = 5,
        Range100000 = 6
    };
    static constexpr std::array<std::array<float, 2>, 7> RangeLimits = {
        {{0, 1}, {0, 10}, {0, 100}, {0, 100000}, {-20, 20}, {-100, 100}, {-100000, 100000}}};
    static inline const std::vector<std::string> RangeLables = {"0~1", "10", "100", "100000", "±20", "±100", "±100000"};
    static constexpr const char* kViewModeLabel = "显示模式";
    static constexpr const char* kRangeLabel = "数值范围";

    static inline std::shared_ptr<ShaderDebugData> shaderDebugData;

    RangeType rangeType = RangeType::Range0_1;
    std::shared_ptr<RecycledListView> listView;
    std::shared_ptr<FavoriteRuntime> favoriteRuntime;
    std::shared_ptr<ToggleField> debugOutputToggle, closePostProcessToggle;
    std::shared_ptr<TextLayout> selectedOutputText;
    std::shared_ptr<EnumField> colorMode, numRange;
    std::shared_ptr<RGBAField> rgbaMode;
    std::shared_ptr<ColorCardLayout> colorCardLayout;
    std::shared_ptr<MinMaxSliderField> minMaxSliderField;
    std::shared_ptr<Platform::TextAsset> autoGenAsset, debugFavoriteAsset;

    // The window's object with every control, built inactive and then woken (set-up runs then).
    static std::shared_ptr<ShaderDebugRuntimeTool>
    CreateWindow(std::shared_ptr<UISkin> skin, std::shared_ptr<Platform::TextAsset> ids = nullptr,
                 std::shared_ptr<Platform::TextAsset> favorites = nullptr);

    int ItemCount() const { return totalItemCount; }
    void SetSelectedText(const std::string& text);
    void SetListViewDirty() { isListViewDirty = true; }
    void RefreshSkin() override;
    // "<id>:<name>" for an output row.
    static std::string SelectionText(const FieldData& data);
    bool ColorCardShown() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    int Count() const override { return totalItemCount; }
    float ItemHeight() const override;
    std::shared_ptr<RecycledListItem> CreateItem(const std::shared_ptr<Platform::RectTransform>& parent) override;
    void SetItemContent(RecycledListItem& item) override;
    void OnItemClicked(RecycledListItem& item) override;

    // Rows made by the lists, shared by both: a row's objects, ready for ShaderDebugField::Initialize.
    static std::shared_ptr<ShaderDebugField> MakeRow(const std::shared_ptr<Platform::RectTransform>& parent);

private:
    void SetUp();
    void RebuildList();

    bool initialized = false;
    bool isListViewDirty = true;
    int totalItemCount = 0;
    std::vector<std::shared_ptr<ShaderDebugField>> drawers;
};

} // namespace ArtCode::TATools
