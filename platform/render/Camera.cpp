#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

// Enabled cameras in the order they were enabled. Main thread only; a camera leaves it on disable and destroy.
std::vector<std::weak_ptr<Camera>>& Enabled() {
    static std::vector<std::weak_ptr<Camera>> cameras;
    return cameras;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Camera", [] { Enabled().clear(); });

} // namespace

std::shared_ptr<Camera> Camera::Main() {
    std::erase_if(Enabled(), [](const std::weak_ptr<Camera>& c) { return !IsAlive(c.lock()); });
    for (auto& weak : Enabled()) {
        auto camera = weak.lock();
        auto owner = camera->GetSceneObject();
        if (owner && camera->IsActiveAndEnabled() && owner->CompareTag(kMainCameraTag))
            return camera;
    }
    return nullptr;
}

void Camera::OnEnable() {
    Enabled().push_back(std::static_pointer_cast<Camera>(shared_from_this()));
}

void Camera::OnDisable() {
    std::erase_if(Enabled(), [this](const std::weak_ptr<Camera>& c) {
        auto camera = c.lock();
        return !camera || camera.get() == this;
    });
}

} // namespace Platform
