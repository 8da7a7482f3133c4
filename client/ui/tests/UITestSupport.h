// Shared fixture of the UI widget tests: a fresh process and engine per test, a canvas root laid out as panels
// expect it (UIRoot with "Camera", "Canvas" and "Canvas_Overlay"), an event system, and helpers that add
// rectangles with graphics at screen positions, so scripted input reaches widgets through real raycasts.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI::Testing {

class UITest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.1f;

    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine.emplace(Platform::EngineOptions{});
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    void Frame(float dt = kFrame) { engine->Step(dt); }
    void Frames(int n, float dt = kFrame) { engine->RunFrames(n, dt); }

    static std::shared_ptr<Platform::RectTransform> RectOf(const std::shared_ptr<Platform::SceneObject>& o) {
        return std::dynamic_pointer_cast<Platform::RectTransform>(o->GetTransform());
    }

    // A UI object under `parent` (or at the root), centred at `position` (screen pixels when under the canvas).
    static std::shared_ptr<Platform::SceneObject> MakeRect(const std::string& name,
                                                           const std::shared_ptr<Platform::SceneObject>& parent,
                                                           Platform::Vector2 position = {},
                                                           Platform::Vector2 size = {100, 100}) {
        auto o = Platform::SceneObject::Create<Platform::RectTransform>(name);
        if (parent)
            o->GetTransform()->SetParent(parent->GetTransform(), false);
        RectOf(o)->SetSize(size);
        RectOf(o)->SetAnchoredPosition(position);
        return o;
    }

    // The main camera of the scene, then the root: its camera, a 1920 by 1080 common canvas at the screen's
    // centre with a scaler and a raycaster, and an overlay canvas. With `withRoot` false the UIRoot object
    // and its children exist but carry no UICanvasRoot.
    void MakeCanvasRoot(bool withRoot = true) {
        auto mainCameraObject = Platform::SceneObject::Create("Main Camera");
        mainCameraObject->SetTag(Platform::Camera::kMainCameraTag);
        mainCamera = mainCameraObject->AddComponent<Platform::Camera>();
        rootObject = MakeRect("UIRoot", nullptr, {0, 0}, {1920, 1080});
        auto cameraObject = MakeRect("Camera", rootObject);
        uiCamera = cameraObject->AddComponent<Platform::Camera>();
        canvasObject = MakeRect("Canvas", rootObject, {960, 540}, {1920, 1080});
        canvas = canvasObject->AddComponent<Platform::Canvas>();
        scaler = canvasObject->AddComponent<Platform::CanvasScaler>();
        canvasObject->AddComponent<Platform::GraphicRaycaster>();
        auto overlayObject = MakeRect("Canvas_Overlay", rootObject, {960, 540}, {1920, 1080});
        overlay = overlayObject->AddComponent<Platform::Canvas>();
        overlay->SetSortingOrder(10);
        overlayObject->AddComponent<Platform::GraphicRaycaster>();
        if (withRoot)
            root = rootObject->AddComponent<UICanvasRoot>();
        eventSystem = Platform::SceneObject::Create("EventSystem")->AddComponent<Platform::EventSystem>();
    }

    // Canvas-local position of a screen point (the canvas sits at the screen's centre).
    static Platform::Vector2 Local(Platform::Vector2 screen) { return {screen.x - 960, screen.y - 540}; }

    std::optional<Platform::Engine> engine;
    std::shared_ptr<Platform::Camera> mainCamera;
    std::shared_ptr<Platform::Camera> uiCamera;
    std::shared_ptr<Platform::SceneObject> rootObject;
    std::shared_ptr<Platform::SceneObject> canvasObject;
    std::shared_ptr<Platform::Canvas> canvas;
    std::shared_ptr<Platform::CanvasScaler> scaler;
    std::shared_ptr<Platform::Canvas> overlay;
    std::shared_ptr<UICanvasRoot> root;
    std::shared_ptr<Platform::EventSystem> eventSystem;
};

} // namespace Vorex::Client::UI::Testing
