/*
 * Builds the debug window's objects, wires its controls to ShaderDebug and feeds two recycled
 * lists, the output tree and the favourites, from the static shaderDebugData. CreateWindow
 * assembles everything while inactive; activating it runs Awake, which sets up the data and
 * controls and then hooks up the favourites. The lists call back into their adapters: CreateItem
 * makes a row, SetItemContent binds it to a position, OnItemClicked changes the selection or folds
 * a folder. Changes are written to the shared data first and then flagged dirty on the lists that
 * show them, and Update does the rebuild. Rows are reused, so each bind has to reset whatever the
 * previous one left behind.
 */
#include "artcode-debug/window/ShaderDebugRuntimeTool.h"

#include <exception>

#include "artcode-debug/shader-debug/ShaderDebug.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace ArtCode::TATools {
namespace {

using Platform::RectTransform;
using Platform::SceneObject;

std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent, const std::string& name) {
    auto object = SceneObject::Create<RectTransform>(name);
    object->GetTransform()->SetParent(parent->GetTransform());
    return object;
}

// Null when the object's transform is not a RectTransform; objects made by Child have one.
std::shared_ptr<RectTransform> RectOf(const std::shared_ptr<SceneObject>& object) {
    return std::dynamic_pointer_cast<RectTransform>(object->GetTransform());
}

// A list with its viewport (the list's own object) and content.
std::shared_ptr<RecycledListView> MakeList(const std::shared_ptr<SceneObject>& parent, const std::string& name,
                                           float height) {
    auto object = Child(parent, name);
    auto list = object->AddComponent<RecycledListView>();
    list->viewportTransform = RectOf(object);
    list->viewportTransform->SetSize({400, height});
    list->contentTransform = RectOf(Child(object, name + " content"));
    return list;
}

// The fallback of 30 equals UISkin's initial line height, so rows keep the same height whether the
// skin is absent or untouched.
float LineHeightOf(const std::shared_ptr<UISkin>& skin) {
    return skin ? static_cast<float>(skin->LineHeight()) : 30.0f;
}

} // namespace

// ---- ShaderDebugField ----

void ShaderDebugField::Initialize(std::function<void()> toggle, std::function<void()> favorite, bool favorites) {
    // Each call adds another listener to the toggle, so a row is initialized once, and after
    // MakeRow has assigned favoriteToggle.
    onToggle = std::move(toggle);
    onFavorite = std::move(favorite);
    favoriteMode = favorites;
    if (favoriteToggle)
        favoriteToggle->onValueChanged.AddListener([this](bool on) { OnFavoriteChanged(on); });
}

void ShaderDebugField::OnFavoriteChanged(bool on) {
    const auto& data = ShaderDebugRuntimeTool::shaderDebugData;
    if (!Data || !data)
        return;
    // The data changes before the callback runs, because the callback marks the lists dirty and
    // they read the favourites again from this data.
    data->SetFavorite(*Data, on);
    if (onFavorite)
        onFavorite();
}

void ShaderDebugField::SetSkin(const std::shared_ptr<UISkin>& skin) {
    // Null is tested first so that it never reaches the tracker: the row then keeps its last skin.
    // With an unchanged skin and version Take returns false, which keeps the call on every bind
    // cheap.
    if (!skin || !m_tracker.Take(skin))
        return;
    m_skin = skin;
    const float line = static_cast<float>(skin->LineHeight());
    if (auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform()))
        rect->SetSize({rect->GetSize().x, line});
    // This sets the unselected text colour, so SetIsSelected has to come after SetSkin when a row
    // is bound, as both SetItemContent methods do.
    if (nameText) {
        nameText->SetFontSize(skin->FontSize());
        nameText->SetColor(skin->TextColor());
    }
    if (expandArrow)
        expandArrow->SetColor(skin->ExpandArrowColor());
    // With the skin's initial values the name starts at 6 + 0.75 * 30 = 28.5, leaving room for the
    // arrow; in the favourites list it starts at 0.
    nameX = favoriteMode ? 0 : skin->ExpandArrowSpacing() + 0.75f * line;
}

// The row keeps a plain pointer and does not own the data. Null clears the pointer but leaves the
// text, indent and toggle as they were.
void ShaderDebugField::SetContent(FieldData* data) {
    Data = data;
    if (!data)
        return;
    const float indent = m_skin ? static_cast<float>(m_skin->IndentAmount()) : 12.0f;
    // A row at depth 2 with an indent amount of 12 is indented by 24.
    contentIndent = static_cast<float>(data->Depth) * indent;
    const bool output = data->node && data->node->hasId;
    if (favoriteToggle) {
        if (const auto object = favoriteToggle->GetSceneObject())
            object->SetActive(output);
        // Data already points at the new content here, so a raised change would run
        // OnFavoriteChanged, write the favourite again and mark the lists dirty just from
        // scrolling.
        favoriteToggle->SetIsOnWithoutNotify(data->IsFavorited);
    }
    RefreshName();
}

void ShaderDebugField::RefreshName() {
    if (nameText && Data)
        nameText->SetText(std::string(Data->Name()));
}

void ShaderDebugField::RefreshName(const std::string& name) {
    if (nameText)
        nameText->SetText(name);
    // SetContent sets the indent from the depth, so this overload must be called after it for the
    // name to stay unindented.
    contentIndent = 0;
}

void ShaderDebugField::SetIsSelected(bool selected) {
    // The state is stored even without a skin; the colours then wait for a later call made once a
    // skin is set.
    m_isSelected = selected;
    if (!m_skin)
        return;
    if (background)
        background->SetColor(selected ? m_skin->SelectedItemBackgroundColor() : m_skin->BackgroundColor());
    if (nameText)
        nameText->SetColor(selected ? m_skin->SelectedItemTextColor() : m_skin->TextColor());
}

void ShaderDebugField::SetIsExpanded(ExpandedState state) {
    m_isExpanded = state;
    if (!expandArrow)
        return;
    // Set in both directions, because a reused row may have shown an output, with its arrow
    // hidden, before it shows a folder.
    if (const auto object = expandArrow->GetSceneObject())
        object->SetActive(state != ExpandedState::ArrowHidden);
    // Any state but Expanded resets the rotation, so a row that last showed an open folder does
    // not keep its turned arrow.
    expandArrow->GetTransform()->SetLocalRotation(state == ExpandedState::Expanded
                                                      ? Platform::Quaternion::AngleAxis(-90, {0, 0, 1})
                                                      : Platform::Quaternion::Identity());
}

void ShaderDebugField::Refresh() {
    // Having an id makes a row an output, and that wins over IsExpanded. A row without data counts
    // as collapsed.
    const bool output = Data && Data->node && Data->node->hasId;
    SetIsExpanded(output ? ExpandedState::ArrowHidden
                         : (Data && Data->IsExpanded ? ExpandedState::Expanded : ExpandedState::Collapsed));
}

void ShaderDebugField::ToggleExpandedState() {
    if (!Data)
        return;
    // The flag lives in the data, not in the row, so it survives the row being reused. The arrow
    // itself turns when the row is next bound and Refresh runs.
    Data->IsExpanded = !Data->IsExpanded;
    if (onToggle)
        onToggle();
}

// ---- FavoriteRuntime ----

void FavoriteRuntime::Initialize() {
    if (initialized)
        return;
    // The flag is set even when there is no list, so listView must be assigned before the first
    // call or the adapter is never attached.
    initialized = true;
    if (listView)
        listView->SetAdapter(this);
}

float FavoriteRuntime::ItemHeight() const {
    return LineHeightOf(m_skin);
}

void FavoriteRuntime::RefreshListView() {
    // Cleared before the update, so a mark made while the list is updating is kept for the next
    // frame.
    isListViewDirty = false;
    const auto& data = ShaderDebugRuntimeTool::shaderDebugData;
    // Count returns this stored number, so it is brought up to date before UpdateList is called.
    totalItemCount = data ? static_cast<int>(data->Favorites.size()) : 0;
    if (listView)
        listView->UpdateList();
}

void FavoriteRuntime::RefreshSkin() {
    if (titleText && m_skin)
        titleText->SetColor(m_skin->TextColor());
    for (const auto& row : drawers)
        row->SetSkin(m_skin);
}

void FavoriteRuntime::Update() {
    SkinnedWindow::Update();
    if (isListViewDirty)
        RefreshListView();
}

std::shared_ptr<RecycledListItem> FavoriteRuntime::CreateItem(const std::shared_ptr<RectTransform>& parent) {
    auto row = ShaderDebugRuntimeTool::MakeRow(parent);
    // Favourites are a flat list, so expanding does nothing here. A favourite change marks both
    // lists, since the same output may have a row with a toggle in each.
    row->Initialize([] {},
                    [this] {
                        SetListViewDirty();
                        if (runtimeTool)
                            runtimeTool->SetListViewDirty();
                    },
                    true);
    row->SetSkin(m_skin);
    // The adapter keeps its rows so that RefreshSkin can reach them later.
    drawers.push_back(row);
    return row;
}

void FavoriteRuntime::SetItemContent(RecycledListItem& item) {
    auto& row = static_cast<ShaderDebugField&>(item);
    const auto& data = ShaderDebugRuntimeTool::shaderDebugData;
    // The position is checked against the live favourites, not the stored count, which lags until
    // the next Update. After one of three favourites is removed, position 2 may still be asked
    // for; 2 >= 2 leaves that row untouched.
    if (!data || item.Position < 0 || item.Position >= static_cast<int>(data->Favorites.size()))
        return;
    FieldData* favorite = data->Favorites[static_cast<std::size_t>(item.Position)];
    row.SetSkin(m_skin);
    row.SetContent(favorite);
    // Comes after SetContent, which has just written the short name and the depth indent that the
    // path replaces.
    row.RefreshName(std::string(favorite->Path()));
    row.SetIsSelected(favorite == data->selectedData());
    row.Refresh();
}

void FavoriteRuntime::OnItemClicked(RecycledListItem& item) {
    auto& row = static_cast<ShaderDebugField&>(item);
    const auto& data = ShaderDebugRuntimeTool::shaderDebugData;
    if (!data || !row.Data)
        return;
    data->SetSelectedData(row.Data);
    // SetSelectedText also marks the main list dirty, so the highlight moves there too; this list
    // is marked separately below.
    if (runtimeTool)
        runtimeTool->SetSelectedText(ShaderDebugRuntimeTool::SelectionText(*row.Data));
    SetListViewDirty();
}

// ---- ShaderDebugRuntimeTool ----

std::shared_ptr<ShaderDebugField> ShaderDebugRuntimeTool::MakeRow(const std::shared_ptr<RectTransform>& parent) {
    // The row comes back without callbacks, skin or data: the caller runs Initialize and SetSkin
    // before it is bound.
    auto object = SceneObject::Create<RectTransform>("ShaderDebugField");
    object->GetTransform()->SetParent(parent);
    auto row = object->AddComponent<ShaderDebugField>();
    row->background = object->AddComponent<Platform::Image>();
    row->nameText = Child(object, "name")->AddComponent<Platform::Text>();
    row->expandArrow = Child(object, "arrow")->AddComponent<Platform::Image>();
    row->favoriteToggle = Child(object, "favorite")->AddComponent<Platform::Toggle>();
    return row;
}

std::shared_ptr<ShaderDebugRuntimeTool>
ShaderDebugRuntimeTool::CreateWindow(std::shared_ptr<UISkin> skin, std::shared_ptr<Platform::TextAsset> ids,
                                     std::shared_ptr<Platform::TextAsset> favorites) {
    auto root = SceneObject::Create<RectTransform>("ShaderDebugRuntimeTool");
    // Waking before the controls are assigned would be final: SetUp runs once and skips null
    // controls, so they would stay unwired.
    root->SetActive(false);
    auto tool = root->AddComponent<ShaderDebugRuntimeTool>();
    // Assigned directly, without SetSkin, so nothing is refreshed yet; SetUp applies the skin once
    // the controls exist.
    tool->m_skin = skin;
    tool->autoGenAsset = std::move(ids);
    tool->debugFavoriteAsset = std::move(favorites);
    tool->listView = MakeList(root, "list", 600);
    auto favoritesObject = Child(root, "favorites");
    tool->favoriteRuntime = favoritesObject->AddComponent<FavoriteRuntime>();
    // RefreshSkin runs here while titleText is still null. Awake later sets the remembered version
    // back by one, so the first Update applies the skin again and colours the title.
    tool->favoriteRuntime->SetSkin(skin);
    tool->favoriteRuntime->listView = MakeList(favoritesObject, "favorites list", 300);
    tool->favoriteRuntime->titleText = favoritesObject->AddComponent<Platform::Text>();
    auto toggle = [&](const char* name) {
        auto object = Child(root, name);
        auto field = object->AddComponent<ToggleField>();
        field->input = object->AddComponent<Platform::Toggle>();
        return field;
    };
    tool->debugOutputToggle = toggle("debug output");
    tool->closePostProcessToggle = toggle("post-processing");
    auto selected = Child(root, "selected output");
    tool->selectedOutputText = selected->AddComponent<TextLayout>();
    tool->selectedOutputText->variableNameText = selected->AddComponent<Platform::Text>();
    tool->colorMode = Child(root, "view mode")->AddComponent<EnumField>();
    tool->numRange = Child(root, "range")->AddComponent<EnumField>();
    auto rgba = Child(root, "mask");
    tool->rgbaMode = rgba->AddComponent<RGBAField>();
    for (std::size_t i = 0; i < tool->rgbaMode->buttons.size(); ++i)
        tool->rgbaMode->buttons[i] = Child(rgba, "mask button")->AddComponent<Platform::Image>();
    auto card = Child(root, "colour card");
    tool->colorCardLayout = card->AddComponent<ColorCardLayout>();
    for (int i = 0; i < ShaderDebug::kPseudoColorCount; ++i)
        tool->colorCardLayout->texts.push_back(Child(card, "label")->AddComponent<Platform::Text>());
    auto slider = Child(root, "range slider");
    tool->minMaxSliderField = slider->AddComponent<MinMaxSliderField>();
    tool->minMaxSliderField->minMaxSlider = slider->AddComponent<MinMaxSlider>();
    tool->minMaxSliderField->mintext = Child(slider, "min")->AddComponent<Platform::Text>();
    tool->minMaxSliderField->maxtext = Child(slider, "max")->AddComponent<Platform::Text>();
    // Awake and with it SetUp run inside this call, so the returned window is already wired.
    root->SetActive(true);
    return tool;
}

std::string ShaderDebugRuntimeTool::SelectionText(const FieldData& data) {
    return std::to_string(data.Id()) + ":" + std::string(data.Name());
}

bool ShaderDebugRuntimeTool::ColorCardShown() const {
    const auto object = colorCardLayout ? colorCardLayout->GetSceneObject() : nullptr;
    return object && object->ActiveSelf();
}

// Changes the text and marks the list, but not the selection itself; callers set the selected data
// first so that the rebuilt rows highlight the right one.
void ShaderDebugRuntimeTool::SetSelectedText(const std::string& text) {
    if (selectedOutputText)
        selectedOutputText->SetText(text);
    SetListViewDirty();
}

float ShaderDebugRuntimeTool::ItemHeight() const {
    return LineHeightOf(m_skin);
}

void ShaderDebugRuntimeTool::RefreshSkin() {
    for (const auto& row : drawers)
        row->SetSkin(m_skin);
    // Null entries stand for controls that were not assigned and are skipped.
    for (RuntimeField* field : std::initializer_list<RuntimeField*>{
             debugOutputToggle.get(), closePostProcessToggle.get(), selectedOutputText.get(), colorMode.get(),
             numRange.get(), rgbaMode.get(), colorCardLayout.get(), minMaxSliderField.get()})
        if (field)
            field->SetSkin(m_skin);
}

void ShaderDebugRuntimeTool::Awake() {
    SkinnedWindow::Awake();
    SetUp();
    // Comes after SetUp, so shaderDebugData exists by then. This also runs when SetUp gave up
    // early, leaving the favourites list attached to whatever the data holds.
    if (favoriteRuntime) {
        favoriteRuntime->runtimeTool = this;
        favoriteRuntime->Initialize();
    }
}

void ShaderDebugRuntimeTool::SetUp() {
    if (initialized)
        return;
    // Set before the work starts, so a set-up that fails is not tried again on this window.
    initialized = true;
    if (listView)
        listView->SetAdapter(this);
    RefreshSkin(); // every field gets the skin before it is wired
    // Both assets must be in place before InitIfNeed runs below. A null one leaves the value
    // already held by ShaderDebug.
    if (autoGenAsset)
        ShaderDebug::autoGenAsset = autoGenAsset;
    if (debugFavoriteAsset)
        ShaderDebug::debugFavoriteAsset = debugFavoriteAsset;
    shaderDebugData = std::make_shared<ShaderDebugData>();
    try {
        ShaderDebug::InitIfNeed();
    } catch (const std::exception& e) {
        // The set-up stops: the window shows why and no rows.
        Platform::Log::Error(e.what());
        if (selectedOutputText)
            selectedOutputText->SetText(e.what());
        // Nothing below runs after a failure: the tree is not built, and the controls get no
        // listeners and so do not write to ShaderDebug.
        return;
    }
    shaderDebugData->BuildTree();

    if (debugOutputToggle)
        debugOutputToggle->AddListener([](bool on) { ShaderDebug::Enable(on); });
    if (closePostProcessToggle)
        closePostProcessToggle->AddListener([](bool on) {
            // The camera is looked up on each change, so a different main camera is picked up;
            // with none, the change has no effect. The toggle's value is passed on as it is: on
            // means post-processing is rendered.
            if (const auto camera = Platform::Camera::Main())
                camera->SetRenderPostProcessing(on);
        });
    // Takes up the output that is already current in ShaderDebug. If no row has that id, nothing
    // is selected and the text is left alone.
    if (auto* row = shaderDebugData->GetDataFromID(ShaderDebug::GetId())) {
        shaderDebugData->SetSelectedData(row);
        if (selectedOutputText)
            selectedOutputText->SetText(SelectionText(*row));
    }
    if (colorMode) {
        colorMode->Bind({0, 1}, ShaderDebug::ViewModeNames, static_cast<int>(ShaderDebug::GetViewMode()));
        // Assigned after Bind, so the opening mode does not arrive through this callback; the
        // card's visibility is therefore set once by hand below.
        colorMode->Onchange = [this](int i) {
            ShaderDebug::SetViewMode(static_cast<ShaderDebug::ViewMode>(i));
            if (colorCardLayout)
                colorCardLayout->GetSceneObject()->SetActive(i != 0);
        };
        if (colorCardLayout)
            colorCardLayout->GetSceneObject()->SetActive(ShaderDebug::GetViewMode() != ShaderDebug::ViewMode::Normal);
    }
    if (rgbaMode)
        rgbaMode->SetMask(ShaderDebug::GetRGBAMask());
    if (numRange) {
        // The values, RangeLables, RangeLimits and RangeType share one order and must change
        // together. Choosing 4 shows ±20 and gives the slider the limits -20 and 20.
        numRange->Bind({0, 1, 2, 3, 4, 5, 6}, RangeLables, static_cast<int>(rangeType));
        numRange->Onchange = [this](int i) {
            rangeType = static_cast<RangeType>(i);
            // Only the slider's limits change here; the view range is written by the callback
            // given to minMaxSliderField.
            const auto& limits = RangeLimits[static_cast<std::size_t>(i)];
            if (minMaxSliderField)
                minMaxSliderField->SetLimite(limits[0], limits[1]);
        };
    }
    if (colorCardLayout)
        colorCardLayout->SetValue(ShaderDebug::GetPseudoColorLabels());
    if (minMaxSliderField) {
        minMaxSliderField->Init([this](float min, float max) {
            // The range is written before the labels are read back, so the card shows the labels
            // for the new range.
            ShaderDebug::SetViewRange(min, max);
            if (colorCardLayout)
                colorCardLayout->SetValue(ShaderDebug::GetPseudoColorLabels());
        });
        if (minMaxSliderField->minMaxSlider)
            minMaxSliderField->minMaxSlider->SetValues(0, 1, 0, 1, false);
    }
}

void ShaderDebugRuntimeTool::RebuildList() {
    // Must be cleared before UpdateList: SetItemContent calls RebuildList while the flag is set,
    // so binding rows during the update would otherwise start the rebuild over again.
    isListViewDirty = false;
    // The tree's Height serves as the row count; without data or a tree the list has 0 rows.
    totalItemCount = shaderDebugData && shaderDebugData->tree ? shaderDebugData->tree->Height : 0;
    if (listView)
        listView->UpdateList();
}

void ShaderDebugRuntimeTool::Update() {
    // The skin is applied first, so a rebuild in the same frame already uses the new one.
    SkinnedWindow::Update();
    if (isListViewDirty)
        RebuildList();
}

void ShaderDebugRuntimeTool::OnDisable() {
    ShaderDebug::Enable(false);
}

std::shared_ptr<RecycledListItem> ShaderDebugRuntimeTool::CreateItem(const std::shared_ptr<RectTransform>& parent) {
    auto row = MakeRow(parent);
    row->Initialize(
        [this] {
            // The tree is updated at once and only the list waits for the next Update, so the
            // rebuild reads the Height that includes the folded or unfolded rows.
            if (shaderDebugData)
                shaderDebugData->UpdateTree();
            SetListViewDirty();
        },
        [this] {
            if (favoriteRuntime)
                favoriteRuntime->SetListViewDirty();
            SetListViewDirty();
        },
        false);
    row->SetSkin(m_skin);
    drawers.push_back(row);
    return row;
}

void ShaderDebugRuntimeTool::SetItemContent(RecycledListItem& item) {
    // The list may ask for a row after the tree changed but before Update. Rebuilding first brings
    // the count in line with the tree that the position is looked up in.
    if (isListViewDirty)
        RebuildList();
    if (!shaderDebugData)
        return;
    auto& row = static_cast<ShaderDebugField&>(item);
    FieldData* data = shaderDebugData->GetDataAtIndex(item.Position);
    if (!data)
        return;
    row.SetSkin(m_skin);
    row.SetContent(data);
    // Without an id a row is a folder and is not highlighted, even if it is the selected data.
    row.SetIsSelected(data->node && data->node->hasId && data == shaderDebugData->selectedData());
    row.Refresh();
}

void ShaderDebugRuntimeTool::OnItemClicked(RecycledListItem& item) {
    // The cast holds because CreateItem hands the list nothing but ShaderDebugField rows.
    auto& row = static_cast<ShaderDebugField&>(item);
    if (!row.Data || !shaderDebugData)
        return;
    // Outputs become the selection, and both lists are marked so the highlight moves in each.
    // Folders open or close instead, and the selection stays.
    if (row.Data->node && row.Data->node->hasId) {
        shaderDebugData->SetSelectedData(row.Data);
        SetSelectedText(SelectionText(*row.Data));
        if (favoriteRuntime)
            favoriteRuntime->SetListViewDirty();
    } else {
        row.ToggleExpandedState();
    }
}

} // namespace ArtCode::TATools
