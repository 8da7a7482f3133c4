// devops/performance/PerformancePanels.h
//
// The performance panels of the devops overlay: PerformancePanel (start and stop the profiling client, its
// screenshot interval and remark, a manual screenshot) and SimplePerformancePanel (a small floating bar with the
// same start, stop and screenshot buttons and the object-reference mark), both made from their templates under the
// overlay's panel parent, and MoveUI, the drag handle that moves a panel and snaps its anchor to the nearest screen
// corner. The panels talk to the client only through DevopsProfilerClient::Instance(); a connection event only
// marks a panel for refresh, which happens in its next update on the main thread.
// Templates: the overlay's set-up registers the panels' templates by name ("PerformancePanel",
// "SimplePerformancePanel") with PanelTemplates; Instance() copies the registered template under the panel parent.
// Threads: main thread.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Component.h"
#include "platform/ui/EventSystem.h"

namespace Platform {
class Button;
class Canvas;
class InputField;
class RectTransform;
class SceneObject;
class Text;
class Toggle;
} // namespace Platform

namespace Devops::Profiler {

class PanelTemplates {
public:
    static void Register(const std::string& name, std::shared_ptr<Platform::SceneObject> panelTemplate);
    static std::shared_ptr<Platform::SceneObject> Find(const std::string& name);
};

// The two client events a panel follows: added when it is enabled, removed when it is disabled (no client is made
// for removing them).
class ClientEvents {
public:
    void Subscribe(std::function<void(bool)> onConnectState, std::function<void(bool)> onSnapScreen);
    void Unsubscribe();

private:
    int m_connectedId = 0;
    int m_snapId = 0;
};

class PerformancePanel : public Platform::Behaviour {
public:
    static constexpr const char* kTemplateName = "PerformancePanel";
    static constexpr const char* kRegisterText = "性能测试";
    static constexpr const char* kCaptionStop = "结束";
    static constexpr const char* kCaptionStart = "开始";

    static PerformancePanel* Instance();
    static void RegisterToCore();
    static void StaticDisplaySwitch();

    std::shared_ptr<Platform::Button> CloseBtn;
    std::shared_ptr<Platform::InputField> FrameInterval;
    std::shared_ptr<Platform::Toggle> ObjectSnapScreen;
    std::shared_ptr<Platform::InputField> Remark;
    std::shared_ptr<Platform::Toggle> AddUI;
    std::shared_ptr<Platform::Button> BtnProfiler;
    std::shared_ptr<Platform::Text> TextProfiler;
    std::shared_ptr<Platform::Button> SnapScreen;
    std::shared_ptr<Platform::SceneObject> ProfilerBeginImage;
    std::shared_ptr<Platform::SceneObject> ProfilerEndImage;
    bool bNeedRefreshUI = false;

    void SetEnable(bool enable);
    void OnProfilerConnectState(bool connected);
    void OnProfilerSnapScreen(bool capturing);
    void OnFrameIntervalEndEdit(const std::string& text);
    void OnRemarkEndEdit(const std::string& text);
    void OnBtnProfiler();
    void RefreshUI();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;

private:
    ClientEvents m_events;
};

class SimplePerformancePanel : public Platform::Behaviour {
public:
    static constexpr const char* kTemplateName = "SimplePerformancePanel";

    static SimplePerformancePanel* Instance();
    static void RegisterToCore();
    static void StaticDisplaySwitch();

    std::shared_ptr<Platform::Button> ProfilerBegin;
    std::shared_ptr<Platform::Button> ProfilerEnd;
    std::shared_ptr<Platform::Button> SnapScreen;
    std::shared_ptr<Platform::Button> ObjectReferences;
    bool dirty = false;

    void SetEnable(bool enable);
    bool IsEnable() const;
    void OnProfilerConnectState(bool connected);
    void OnProfilerSnapScreen(bool capturing);
    void RefreshUI();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;

private:
    ClientEvents m_events;
};

class MoveUI : public Platform::Behaviour,
               public Platform::IPointerDownHandler,
               public Platform::IPointerUpHandler,
               public Platform::IBeginDragHandler,
               public Platform::IDragHandler,
               public Platform::IEndDragHandler {
public:
    std::shared_ptr<Platform::RectTransform> MovePanel;
    Platform::Vector2 mSrcPos{0, 0};
    std::shared_ptr<Platform::RectTransform> canvasRect;
    std::shared_ptr<Platform::RectTransform> selfRect;
    Platform::Vector3 offset{0, 0, 0};

    void Start() override;
    void RemapReferences(const Platform::ObjectRemap& remap) override { MovePanel = remap.Map(MovePanel); }
    void OnPointerDown(Platform::PointerEventData& eventData) override { Move(eventData); }
    void OnPointerUp(Platform::PointerEventData& eventData) override { Move(eventData); }
    void OnBeginDrag(Platform::PointerEventData& eventData) override { Move(eventData); }
    void OnDrag(Platform::PointerEventData& eventData) override { Move(eventData); }
    void OnEndDrag(Platform::PointerEventData& eventData) override { Move(eventData); }

private:
    void Move(Platform::PointerEventData& eventData);
};

} // namespace Devops::Profiler
