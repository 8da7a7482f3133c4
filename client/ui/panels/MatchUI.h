// client/ui/panels/MatchUI.h
//
// MatchUI — keeps a panel area as wide as the screen, but inside the device's safe area on screens wider than
// the 1920 by 1080 design: it matches the root canvas (or its parent) at creation, on a change of its size or
// parent, on ForceUpdate and on the canvas root's orientation event. Sizes are canvas units; the safe area and
// the screen width are pixels.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/ui/UIBehaviour.h"

namespace Platform {
class RectTransform;
}

namespace Vorex::Client::UI {

class MatchUI : public Platform::UIBehaviour {
public:
    enum class MoniRuntimePlatform : std::int32_t { None = 0, iOS = 1, Android = 2 };

    MatchUI() = default;
    // A copy (Instantiate) takes the authored fields; caches and computed state start empty.
    MatchUI(const MatchUI& other);

    // Authored fields (private in the panel data; public here so templates and tests can set them).
    MoniRuntimePlatform editorMoniPlatform = MoniRuntimePlatform::None;
    bool editorUpdateMode = false;
    bool OneSideSafe = false;
    float safeWidth = -1;
    Platform::Vector3 pos;
    bool MatchByRootCanvas = true;
    float aspectRatioSafe = 0; // kept with the authored fields; nothing reads it

    Platform::Vector3 Pos() const { return pos; }
    Platform::Vector2 Size() const { return size; }
    void ForceUpdate() { Match(); }
    float GetSafeWidthLeft() const;
    float GetSafeWidthRight() const;
    float GetSafeWidthLeft(MoniRuntimePlatform platform) const;
    float GetSafeWidthRight(MoniRuntimePlatform platform) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override { Match(); }
    void OnTransformParentChanged() override { Match(); }

private:
    void Match();
    // Canvas units per screen pixel of the reference rectangle; 0 without one.
    float UnitsPerPixel() const;

    Platform::Vector2 matchSize;
    float matchAspectRatio = 0;
    bool isOnMatch = false;
    std::shared_ptr<Platform::RectTransform> rectTransform;
    Platform::Vector2 size;
    std::shared_ptr<Platform::RectTransform> parentRectTransform;
    std::shared_ptr<Platform::RectTransform> rootRectTransform;
    int m_orientationListener = 0;
};

} // namespace Vorex::Client::UI
