// platform/render/CameraEventHelper.h
//
// CameraEventHelper — a hidden component on a camera's object that tells the per-camera bookkeeping of render
// features when the camera goes away: when the component is disabled (its object deactivated or destroyed) it
// calls every callback set on it with the camera of its object. Each feature keeps one callback under its own
// key: setting it again replaces that feature's callback only, so two features sharing a camera both hear of
// it; a feature that goes away removes its key. FindOrAdd gives the helper of a camera's object, adding one
// marked hidden, not editable, not saved and never unloaded (hide flags 63).
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace Platform {

class Camera;

class CameraEventHelper : public Behaviour {
public:
    using Callback = std::function<void(const std::shared_ptr<Camera>&)>;
    static constexpr int kHideFlags = 63;

    // The helper of the camera's object (added when it has none); null for a camera without an object.
    static std::shared_ptr<CameraEventHelper> FindOrAdd(const Camera& camera);

    // The callback of `owner` (any key that stays unique while it is set), in place of that owner's earlier one.
    void SetOnCameraDisable(const void* owner, Callback callback);
    void RemoveOnCameraDisable(const void* owner);
    int CallbackCount() const { return static_cast<int>(m_callbacks.size()); }

    void OnDisable() override;

private:
    std::vector<std::pair<const void*, Callback>> m_callbacks;
};

} // namespace Platform
