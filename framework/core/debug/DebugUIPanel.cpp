/*
 * Draws a debug menu and a log box over the screen, in development builds only. AddMenu turns
 * slash-separated paths into a tree of items, indexed by path and by layer; m_currentRootMenu
 * picks the level on display, null meaning the top one. Update counts pointer releases in the
 * bottom-left corner to open the menu and runs the timers, while OnGUI draws and handles clicks.
 * Instance must prepare the styles before the first draw, and each menu draw must compute the
 * layout before placing buttons.
 */
#include "framework/core/debug/DebugUIPanel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/core/base/DevelopmentSetting.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/imgui/GUI.h"

namespace Vorex::Core {
namespace {

constexpr const char* kDuplicatePath = "DebugUIPanel.AddMenu: the path is already registered: ";

// The result has at least one part, so back() is valid on it: "" gives one empty part, and "A/"
// gives "A" and an empty part.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

std::shared_ptr<Platform::Texture2D> SolidTexture(Platform::Color color) {
    auto texture = std::make_shared<Platform::Texture2D>(1, 1);
    texture->SetPixel(0, 0, color);
    texture->Apply();
    return texture;
}

} // namespace

// A pointer that still locks may belong to an object the engine has destroyed, so IsAlive is
// checked too; a dead or absent panel is replaced by a new one without the old menus.
std::shared_ptr<DebugUIPanel> DebugUIPanel::Instance() {
    if (auto live = m_instance.lock(); Platform::IsAlive(live))
        return live;
    auto sceneObject = Platform::SceneObject::Create(kSceneObjectName);
    auto panel = sceneObject->AddComponent<DebugUIPanel>();
    m_instance = panel;
    panel->InitStyle();
    Platform::Object::DontDestroyOnLoad(sceneObject);
    return panel;
}

void DebugUIPanel::Awake() {
    // The callback holds a bare this, so OnDestroy has to remove it by the stored id.
    m_guiCallbackId = Platform::GUI::AddCallback(std::static_pointer_cast<Platform::Behaviour>(shared_from_this()),
                                                 [this] { OnGUI(); });
}

void DebugUIPanel::OnDestroy() {
    Platform::GUI::RemoveCallback(m_guiCallbackId);
}

// For "Tools/Net/Ping" the prefixes are "Tools/" and "Tools/Net/"; they become inner items on
// layers 0 and 1, and the action goes to a leaf on layer 2. A later "Tools/Net/Trace" reuses both
// inner items. Inner paths keep their trailing slash, so a leaf "Tools" can exist beside the inner
// "Tools/".
void DebugUIPanel::AddMenu(const std::string& path, std::function<void()> action) {
    const auto parts = SplitPath(path);
    std::vector<std::string> prefixes;
    std::string prefix;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        prefix += parts[i] + "/";
        prefixes.push_back(prefix);
    }
    // Refused before anything changes; a path ending in "/" would also clash with its own inner item.
    if (m_pathMenuMap.contains(path) || std::find(prefixes.begin(), prefixes.end(), path) != prefixes.end())
        throw std::invalid_argument(kDuplicatePath + path);

    MenuItem* parent = nullptr;
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        // Leaf paths ending in a slash were refused, so an item found here is an inner one and may
        // take children.
        if (auto found = m_pathMenuMap.find(prefixes[i]); found != m_pathMenuMap.end()) {
            parent = found->second.get();
            continue;
        }
        auto inner = std::make_shared<MenuItem>();
        inner->Layer = static_cast<int>(i);
        inner->Title = parts[i];
        inner->Path = prefixes[i];
        // Captures a raw pointer, since a shared one would make the item own itself through its
        // own OnClick and never be freed. m_pathMenuMap keeps the item alive.
        inner->OnClick = [this, item = inner.get()] { m_currentRootMenu = item; };
        if (parent) {
            inner->Parent = parent;
            parent->Children.push_back(inner);
        }
        Register(inner);
        parent = inner.get();
    }
    auto leaf = std::make_shared<MenuItem>();
    leaf->Title = parts.back();
    leaf->Parent = parent;
    leaf->Layer = static_cast<int>(parts.size()) - 1;
    leaf->OnClick = std::move(action);
    leaf->Path = path;
    if (parent)
        parent->Children.push_back(leaf);
    Register(leaf);
}

// Layer lists keep registration order, which is also the drawing order of the top level. emplace
// wouldn't replace an existing path, so AddMenu has to rule out duplicates first.
void DebugUIPanel::Register(const std::shared_ptr<MenuItem>& item) {
    m_layerMenuMap[item->Layer].push_back(item);
    m_pathMenuMap.emplace(item->Path, item);
}

std::shared_ptr<MenuItem> DebugUIPanel::FindMenu(const std::string& path) const {
    auto found = m_pathMenuMap.find(path);
    return found == m_pathMenuMap.end() ? nullptr : found->second;
}

// Returns a reference to the live list, which later registrations can change; an unknown layer
// gets a shared empty list.
const std::vector<std::shared_ptr<MenuItem>>& DebugUIPanel::MenusOfLayer(int layer) const {
    static const std::vector<std::shared_ptr<MenuItem>> none;
    auto found = m_layerMenuMap.find(layer);
    return found == m_layerMenuMap.end() ? none : found->second;
}

void DebugUIPanel::RegisterCallback(std::function<void()> onShow, std::function<void()> onHide) {
    m_onShow = std::move(onShow);
    m_onHide = std::move(onHide);
}

void DebugUIPanel::Show() {
    if (!DevelopmentSetting::IsDevelopmentBuild()) {
        Platform::Log::Warning(kNotDevelopment);
        return;
    }
    // Reopening starts at the top level, whichever submenu was open before.
    m_currentRootMenu = nullptr;
    m_showMenu = true;
    if (m_onShow)
        m_onShow();
}

// Affects the menu only: log boxes stay, and the callback runs even if the menu was already
// hidden.
void DebugUIPanel::Hide() {
    m_showMenu = false;
    if (m_onHide)
        m_onHide();
}

void DebugUIPanel::ShowLogOnce(std::string log) {
    m_tempLog = std::move(log);
    // Restarting the timer gives a new text its full time even when another is still showing.
    m_logShowElapse = 0;
    m_showLogOnce = true;
}

// The getter is kept and called again at each draw of the live log, so the box follows its source.
void DebugUIPanel::ShowLog(std::function<std::string()> logGetter) {
    m_logGetter = std::move(logGetter);
    m_showLog = true;
}

void DebugUIPanel::HideLog() {
    m_showLog = false;
}

void DebugUIPanel::SetLogPanelAnchor(LogAnchor anchor) {
    m_logAnchor = anchor;
}

// NaN, infinite and negative values are ignored and the former scale stays. The value multiplies
// the default size, so 1 restores it.
void DebugUIPanel::SetLogPanelScale(float scale) {
    if (std::isfinite(scale) && scale >= 0)
        m_logScale = scale * DefaultLogScale;
}

void DebugUIPanel::UpdateElapsed(float elapse) {
    m_logShowElapse += elapse;
    if (m_logShowElapse > LogShowOnceDuration)
        m_showLogOnce = false;
    // Update zeroes this at each tap, so the limit applies to the pause since the latest tap, not
    // to the whole series.
    m_triggerElapsed += elapse;
    if (m_triggerElapsed > ClearDuration && m_touchCount != 0)
        m_touchCount = 0;
}

void DebugUIPanel::Update() {
    if (DevelopmentSetting::IsDevelopmentBuild() && Platform::Input::GetMouseButtonUp(0)) {
        // Pointer coordinates start at the bottom-left corner.
        auto p = Platform::Input::MousePosition();
        float width = static_cast<float>(Platform::Screen::Width()) * TriggerAreaFactor;
        float height = static_cast<float>(Platform::Screen::Height()) * TriggerAreaFactor;
        if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) {
            ++m_touchCount;
            m_triggerElapsed = 0;
            // The count already includes this release, so the menu opens on release number
            // TriggerCount.
            if (m_touchCount > TriggerCount - 1) {
                m_touchCount = 0;
                Show();
            }
        }
    }
    // Real frame time, so the timers still run while the game's time is paused.
    UpdateElapsed(Platform::Time::UnscaledDeltaTime());
}

void DebugUIPanel::InitStyle() {
    auto fonts = Platform::Font::GetOSInstalledFontNames();
    // Without any OS font the GUI's default font is used.
    m_currentFont =
        fonts.empty() ? nullptr : Platform::Font::CreateDynamicFontFromOSFont(fonts.front(), DefaultFontSize);
    if (!m_normalButtonBG)
        m_normalButtonBG = SolidTexture({1, 1, 1, 1});
    if (!m_activeButtonBG)
        m_activeButtonBG = SolidTexture({0, 0, 1, 1});
    if (!m_logBG)
        m_logBG = SolidTexture({0, 0, 0, 0.3f});
    // The longer edge is used so that portrait and landscape of one screen get the same font size.
    int longer = std::max(Platform::Screen::Width(), Platform::Screen::Height());
    int fontSize = static_cast<int>(static_cast<float>(longer) * FontSizeFactor);

    m_buttonStyle = Platform::GUIStyle{};
    m_buttonStyle.name = "DebugUIPanelButton";
    m_buttonStyle.alignment = Platform::TextAnchor::MiddleCenter;
    m_buttonStyle.border = {2, 2, 2, 2};
    m_buttonStyle.normal = {m_normalButtonBG, Platform::Color::Black()};
    m_buttonStyle.active = {m_activeButtonBG, Platform::Color::White()};
    m_buttonStyle.wordWrap = true;
    m_buttonStyle.fontSize = fontSize;
    m_buttonStyle.font = m_currentFont;

    m_logStyle = Platform::GUIStyle{};
    m_logStyle.name = "DebugUIPanelLog";
    m_logStyle.alignment = Platform::TextAnchor::MiddleCenter;
    m_logStyle.normal = {m_logBG, Platform::Color::White()};
    // Same look when pressed, as the log box isn't a button.
    m_logStyle.active = m_logStyle.normal;
    m_logStyle.wordWrap = true;
    m_logStyle.fontSize = fontSize;
    m_logStyle.font = m_currentFont;
}

// A width of 1000 gives 5 columns of 200 pixels. A long list can raise the column count through
// buttonCount / MaxRowCount, which makes the buttons narrower and, through the height factor,
// lower.
void DebugUIPanel::RefreshLayoutInfo(int buttonCount) {
    const int screenWidth = Platform::Screen::Width();
    const int fromWidth = static_cast<int>(static_cast<float>(screenWidth) * CountInARowFactor);
    // At least one per row: screens narrower than 192 pixels would otherwise give 0 and divide by it.
    m_countInARow = std::max({fromWidth, buttonCount / MaxRowCount, 1});
    m_buttonWidth = screenWidth / m_countInARow;
    m_buttonHeight = static_cast<int>(static_cast<float>(m_buttonWidth) * ButtonHeightFactor);
}

// Slots run left to right, then down: with 5 columns of 200 pixels, slot 7 is column 2 of row 1,
// at x 400. The border is taken off the size, not the position, and leaves a gap to the right and
// below.
Platform::Rect DebugUIPanel::SlotRect(int slot) const {
    return {static_cast<float>((slot % m_countInARow) * m_buttonWidth),
            static_cast<float>((slot / m_countInARow) * m_buttonHeight), static_cast<float>(m_buttonWidth - m_border),
            static_cast<float>(m_buttonHeight - m_border)};
}

void DebugUIPanel::ShowMenus(std::vector<std::shared_ptr<MenuItem>> menus) {
    // `menus` is a copy: an action may register more items while the list is drawn.
    for (std::size_t k = 0; k < menus.size(); ++k) {
        // Slot 0 is reserved for the Back or Close button, so items start at slot 1.
        auto rect = SlotRect(static_cast<int>(k) + 1);
        if (Platform::GUI::Button(rect, menus[k]->Title, m_buttonStyle)) {
            menus[k]->Rect = rect;
            if (menus[k]->OnClick)
                menus[k]->OnClick();
        }
    }
}

// The origin is the top-left corner here, unlike the pointer position in Update. On a 1000 by 600
// screen with scale 0.5 the box is 500 by 300, placed at (500, 300) for RightBottom and (250, 150)
// for Center.
Platform::Rect DebugUIPanel::GetLogRect() const {
    const float screenWidth = static_cast<float>(Platform::Screen::Width());
    const float screenHeight = static_cast<float>(Platform::Screen::Height());
    const float w = m_logScale * screenWidth;
    const float h = m_logScale * screenHeight;
    switch (m_logAnchor) {
    case LogAnchor::LeftTop:
        return {0, 0, w, h};
    case LogAnchor::RightTop:
        return {screenWidth - w, 0, w, h};
    case LogAnchor::LeftBottom:
        return {0, screenHeight - h, w, h};
    case LogAnchor::RightBottom:
        return {screenWidth - w, screenHeight - h, w, h};
    case LogAnchor::CenterBottom:
        return {(screenWidth - w) / 2, screenHeight - h, w, h};
    case LogAnchor::Center:
        return {(screenWidth - w) / 2, (screenHeight - h) / 2, w, h};
    case LogAnchor::CenterTop:
    default:
        return {(screenWidth - w) / 2, 0, w, h};
    }
}

void DebugUIPanel::OnGUI() {
    // Checked at each draw too, so an open menu or log disappears once the setting is switched
    // off.
    if (!DevelopmentSetting::IsDevelopmentBuild())
        return;
    if (m_showMenu) {
        if (m_currentRootMenu) {
            // A click inside ShowMenus can change m_currentRootMenu, so Back works from the item
            // this draw started with. Its Parent is null on layer 0, which leads to the top level.
            MenuItem* root = m_currentRootMenu;
            RefreshLayoutInfo(static_cast<int>(root->Children.size()) + 1);
            ShowMenus(root->Children);
            if (Platform::GUI::Button(SlotRect(0), kBackTitle, m_buttonStyle))
                m_currentRootMenu = root->Parent;
        } else {
            RefreshLayoutInfo(static_cast<int>(MenusOfLayer(RootLayer).size()));
            ShowMenus(MenusOfLayer(RootLayer));
            if (Platform::GUI::Button(SlotRect(0), kCloseTitle, m_buttonStyle))
                Hide();
        }
    }
    if (m_showLog || m_showLogOnce) {
        // The one-off text takes precedence; when its time is up, a live log that is still on
        // shows again. Without a getter the box is drawn empty.
        std::string text = m_showLogOnce ? m_tempLog : (m_logGetter ? m_logGetter() : std::string{});
        Platform::GUI::Box(GetLogRect(), text, m_logStyle);
    }
}

} // namespace Vorex::Core
