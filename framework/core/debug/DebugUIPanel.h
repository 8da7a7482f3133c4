// framework/core/debug/DebugUIPanel.h
//
// DebugUIPanel — the in-game developer panel, drawn with the immediate-mode GUI: a tree of menu buttons that
// code registers by slash-separated paths, opened by three quick taps in the bottom-left corner of the
// screen, and a log box that shows a one-off text for five seconds or a live text on every drawing pass.
//     DebugUIPanel::Instance()->AddMenu("Net/Drop connection", [] { ... });
// It lives on a scene object of its own ("DebugUIPanel") that survives scene loads, made on first use.
//
// Development only: the gesture, Show() and all drawing (menus and log box) do nothing unless
// DevelopmentSetting::IsDevelopmentBuild() is true, which it is not by default.
//
// Layout: the menu is a grid from the top-left corner; slot 0 holds "关闭" (close) at the top level and
// "回到上一级" (back) inside a sub-menu, the items follow from slot 1. At least one button goes in a row,
// even on screens narrower than 192 pixels.
// Failure: a path registered twice is refused with std::invalid_argument before anything changes. Menu
// actions and the show, hide and log callbacks run unguarded inside the GUI pass (the GUI logs what escapes).
// Threads: main thread only.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/debug/MenuItem.h"
#include "platform/engine/Behaviour.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Font.h"
#include "platform/ui/imgui/GUIStyle.h"

namespace Vorex::Core {

enum class LogAnchor {
    LeftTop = 0,
    RightTop = 1,
    LeftBottom = 2,
    RightBottom = 3,
    CenterTop = 4,
    CenterBottom = 5,
    Center = 6
};

class DebugUIPanel : public Platform::Behaviour {
public:
    static constexpr float ButtonHeightFactor = 0.618f;
    static constexpr float FontSizeFactor = 0.020833334f;     // 1/48
    static constexpr float CountInARowFactor = 0.0052083335f; // 1/192
    static constexpr int MaxRowCount = 4;
    static constexpr int RootLayer = 0;
    static constexpr float LogShowOnceDuration = 5.0f;
    static constexpr float DefaultLogScale = 0.2f;
    static constexpr int TriggerCount = 3;
    static constexpr float ClearDuration = 1.0f;
    // The corner that counts taps: this fraction of the screen's width and height at the pointer origin.
    static constexpr float TriggerAreaFactor = 0.1f;
    static constexpr int DefaultFontSize = 20;

    static constexpr const char* kSceneObjectName = "DebugUIPanel";
    static constexpr const char* kBackTitle = "回到上一级";
    static constexpr const char* kCloseTitle = "关闭";
    static constexpr const char* kNotDevelopment = "DebugUIPanel: not a development build, the panel stays closed";

    // The panel, made on first use (needs an engine).
    static std::shared_ptr<DebugUIPanel> Instance();

    void AddMenu(const std::string& path, std::function<void()> action);
    std::shared_ptr<MenuItem> FindMenu(const std::string& path) const;

    void RegisterCallback(std::function<void()> onShow, std::function<void()> onHide);
    void Show();
    void Hide();

    void ShowLogOnce(std::string log);
    void ShowLog(std::function<std::string()> logGetter);
    void HideLog();
    void SetLogPanelAnchor(LogAnchor anchor);
    // Stores `scale` x DefaultLogScale, so 1 gives the default size. Negative or non-finite scales are ignored.
    void SetLogPanelScale(float scale);
    // Advances the one-off log's age and the tap timer by `elapse` seconds.
    void UpdateElapsed(float elapse);

    // Drawing steps.
    void InitStyle();
    void RefreshLayoutInfo(int buttonCount);
    void ShowMenus(std::vector<std::shared_ptr<MenuItem>> menus);
    Platform::Rect GetLogRect() const;
    void OnGUI();

    bool IsMenuShown() const { return m_showMenu; }
    MenuItem* CurrentRootMenu() const { return m_currentRootMenu; }
    bool IsLogShown() const { return m_showLog; }
    bool IsLogOnceShown() const { return m_showLogOnce; }
    int CountInARow() const { return m_countInARow; }
    int ButtonWidth() const { return m_buttonWidth; }
    int ButtonHeight() const { return m_buttonHeight; }
    int TouchCount() const { return m_touchCount; }
    const Platform::GUIStyle& ButtonStyle() const { return m_buttonStyle; }
    const Platform::GUIStyle& LogStyle() const { return m_logStyle; }
    const std::vector<std::shared_ptr<MenuItem>>& MenusOfLayer(int layer) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Register(const std::shared_ptr<MenuItem>& item);
    Platform::Rect SlotRect(int slot) const;

    inline static std::weak_ptr<DebugUIPanel> m_instance; // the engine owns the panel

    bool m_showMenu = false;
    MenuItem* m_currentRootMenu = nullptr;
    Platform::GUIStyle m_buttonStyle;
    Platform::GUIStyle m_logStyle;
    std::unordered_map<std::string, std::shared_ptr<MenuItem>> m_pathMenuMap;
    std::map<int, std::vector<std::shared_ptr<MenuItem>>> m_layerMenuMap;
    int m_countInARow = 0;
    int m_buttonWidth = 100;
    int m_buttonHeight = 100;
    int m_border = 2;
    std::shared_ptr<Platform::Texture2D> m_normalButtonBG;
    std::shared_ptr<Platform::Texture2D> m_activeButtonBG;
    std::shared_ptr<Platform::Texture2D> m_logBG;
    std::shared_ptr<Platform::Font> m_currentFont;
    std::function<void()> m_onShow;
    std::function<void()> m_onHide;
    std::string m_tempLog;
    std::function<std::string()> m_logGetter;
    float m_logShowElapse = 0;
    bool m_showLog = false;
    bool m_showLogOnce = false;
    LogAnchor m_logAnchor = LogAnchor::LeftTop;
    float m_logScale = DefaultLogScale;
    int m_touchCount = 0;
    float m_triggerElapsed = 0;
    int m_guiCallbackId = 0;
};

} // namespace Vorex::Core
