// client/ui/controls/GameJoystick.h
//
// GameJoystick — the on-screen stick of the movement controls. The base image jumps to where the finger lands,
// the handle follows the finger within `radius` of the base centre, an optional arrow turns towards the stick
// direction, and after release the base returns to `defaultPosition` while the handle glides back to the
// centre in the fixed step (also while hidden). A new press stops the glide where the handle is.
// Set `area`, `di`, `handle` (and `direction`) before the object becomes active, as the editor does: the
// stick takes its transforms and hides its images when it wakes.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {
class Image;
class RectTransform;
} // namespace Platform

namespace Vorex::Client::UI {

class GameJoystick : public Platform::UIBehaviour,
                     public Platform::IPointerDownHandler,
                     public Platform::IDragHandler,
                     public Platform::IPointerUpHandler {
public:
    Platform::Vector2 autoReturnSpeed{4, 4};
    Platform::Vector2 defaultPosition{325, 228};
    float radius = 100;
    std::shared_ptr<Platform::Image> area;
    std::shared_ptr<Platform::Image> di;
    std::shared_ptr<Platform::Image> handle;
    std::shared_ptr<Platform::RectTransform> direction;
    std::function<void()> onJoystickBeginMove;
    std::function<void(float, float)> onJoystickMoveXY;
    std::function<void()> onJoystickEndMove;
    std::shared_ptr<Platform::RectTransform> diRect;
    std::shared_ptr<Platform::RectTransform> handleRect;
    std::shared_ptr<Platform::RectTransform> rootCanvasRect;
    bool returnHandle = false;
    bool isPointerDown = false;
    Platform::Vector2 verticalNormalizedVec{0, 1};

    // The stick value: length at most 1.
    Platform::Vector2 Coordinates() const;
    Platform::Vector2 GetCoordinates() const { return Coordinates(); }
    void SetBgPosition(Platform::Vector3 worldPosition);
    void SetRootCanvasRectTransform(std::shared_ptr<Platform::RectTransform> rect) { rootCanvasRect = std::move(rect); }
    void OnBeginJoystickMovement();
    void OnEndJoystickMovement();
    static void SetImageAlpha(Platform::Image& image, float alpha);

    void OnPointerDown(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnPointerUp(Platform::PointerEventData& eventData) override;
    virtual void ResetJoystick();
    virtual void Reset();
    virtual void OnJoystickMovement(Platform::Vector2 coordinates);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    bool ScreenToWorld(Platform::Vector2 screen, Platform::Vector3& world) const;
    void SetAlpha(float alpha);
    void SetArrowActive(bool active);
};

} // namespace Vorex::Client::UI
