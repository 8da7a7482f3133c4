// client/ui/panels/MatchRectTransform.h
//
// MatchRectTransform — fits a rectangle of a fixed native size into the root canvas (or its parent): it keeps
// the native size while that covers the target, else scales its own aspect to cover (Expand) or fit inside
// (Shrink) the target, and cancels the horizontal shift of the nearest enclosing MatchUI (BlanceSafeArea).
// ScaleMatch and UIParticleScaleMatch scale a transform, or a UI particle's 3D scale, so that content designed
// for `size` (1920 by 1080) fills the target.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {
class RectTransform;
class UIParticle;
} // namespace Platform

namespace Tarsel {

class MatchRectTransform : public Platform::UIBehaviour {
public:
    enum class MatchMode : std::int32_t { Expand = 0, Shrink = 1 };

    MatchRectTransform() = default;
    // A copy (Instantiate) takes the authored fields; caches and computed state start empty.
    MatchRectTransform(const MatchRectTransform& other);

    // Authored fields.
    bool matchByRootRectTransform = true;
    Platform::Vector2 nativeSize{2048, 2048};
    float nativeScale = 1;
    std::function<void(Platform::Vector2)> onChangeSizeDeltaHandler;
    MatchMode matchMode = MatchMode::Expand;
    bool inEditorUpdate = false;

    Platform::Vector2 NativeSize() const { return nativeSize; }
    void SetNativeSize(Platform::Vector2 value) { nativeSize = value; }
    float NativeScale() const { return nativeScale; }
    void SetNativeScale(float value) { nativeScale = value; }
    void Refresh();
    void IsExpand(bool isExpand);
    void DoMatch();
    void BlanceSafeArea();
    void OnScreenOrientationChange() { DoMatch(); }

    void Awake() override { Refresh(); }
    void Start() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override { DoMatch(); }
    void OnTransformParentChanged() override;

private:
    std::shared_ptr<Platform::RectTransform> rectTransform;
    Platform::Vector2 size;
    float aspectRatio = 0;
    bool isOnMatch = false;
    std::shared_ptr<Platform::RectTransform> matchRectTransform;
    float matchW = 0;
    float matchH = 0;
    float matchAspectRatio = 0;
    int m_orientationListener = 0;
};

} // namespace Tarsel

namespace Vorex::Client::UI {

// What the two scale matchers share: the designed size and the target they scale to.
class ScaleMatchBase : public Platform::UIBehaviour {
public:
    ScaleMatchBase() = default;
    // A copy (Instantiate) takes the authored fields; the cached target and sizes start empty.
    ScaleMatchBase(const ScaleMatchBase& other)
        : Platform::UIBehaviour(other), updateMode(other.updateMode), size(other.size),
          matchByRootRectTransform(other.matchByRootRectTransform) {}

    bool updateMode = false;
    Platform::Vector2 size{1920, 1080};
    std::shared_ptr<Platform::RectTransform> matchRectTransform;
    float matchW = 0;
    float matchH = 0;
    bool matchByRootRectTransform = true;

    void OnRectTransformDimensionsChange() override { Run(); }

protected:
    virtual void Run() = 0;
    // The target's size over the designed size on each axis; none without a target.
    std::optional<Platform::Vector2> TargetRatio();
};

class ScaleMatch : public ScaleMatchBase {
public:
    Platform::Vector2 origin;
    Platform::Vector2 temp;

    void Start() override;

protected:
    void Run() override;
};

class UIParticleScaleMatch : public ScaleMatchBase {
public:
    Platform::Vector3 origin;
    std::shared_ptr<Platform::UIParticle> uiParticle;
    Platform::Vector3 temp;

    void Start() override;

protected:
    void Run() override;
};

} // namespace Vorex::Client::UI
