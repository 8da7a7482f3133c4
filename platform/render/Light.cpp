#include "platform/render/Light.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"

namespace Platform {
namespace {

// Enabled lights in the order they were enabled. Main thread only; a light leaves it on disable and destroy.
std::vector<std::weak_ptr<Light>>& Enabled() {
    static std::vector<std::weak_ptr<Light>> lights;
    return lights;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Light", [] { Enabled().clear(); });

} // namespace

std::vector<std::shared_ptr<Light>> Light::AllLights() {
    std::erase_if(Enabled(), [](const std::weak_ptr<Light>& l) { return !IsAlive(l.lock()); });
    std::vector<std::shared_ptr<Light>> lights;
    for (auto& weak : Enabled())
        lights.push_back(weak.lock());
    return lights;
}

std::shared_ptr<Light> Light::FirstDirectional() {
    // Asked every frame by the pipeline: walks the enabled list in place rather than copying it.
    for (auto& weak : Enabled())
        if (auto light = weak.lock();
            IsAlive(light) && light->GetType() == LightType::Directional && light->IsActiveAndEnabled())
            return light;
    return nullptr;
}

std::shared_ptr<Camera> Light::AttachedCamera() const {
    auto owner = GetSceneObject();
    if (!owner)
        return nullptr;
    auto camera = owner->GetComponent<Camera>();
    return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
}

void Light::OnEnable() {
    Enabled().push_back(std::static_pointer_cast<Light>(shared_from_this()));
}

void Light::OnDisable() {
    std::erase_if(Enabled(), [this](const std::weak_ptr<Light>& l) {
        auto light = l.lock();
        return !light || light.get() == this;
    });
}

Vector3 Light::Forward() const {
    const auto transform = GetTransform();
    return transform ? transform->GetRotation() * Vector3{0, 0, 1} : Vector3::Zero();
}

} // namespace Platform
