/*
 * Creates and removes the cameras that water code renders by hand. The caller keeps the returned
 * camera and passes it to DestroyHiddenCamera when done, which removes the whole object and not
 * just the camera component.
 */
#include "water/runtime/HiddenCamera.h"

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/PipelineCameraData.h"

namespace WaterSystem {

std::shared_ptr<Platform::Camera> MakeHiddenCamera(const char* name, int rendererIndex) {
    auto object = Platform::SceneObject::Create(name);
    object->SetHideFlags(Platform::HideFlags::HideAndDontSave);
    auto data = Platform::PipelineCameraData::Of(*object);
    data->requiresDepthTexture = false;
    data->requiresOpaqueTexture = false;
    data->rendererIndex = rendererIndex;
    return object->AddComponent<Platform::Camera>();
}

void DestroyHiddenCamera(const std::shared_ptr<Platform::Camera>& camera) {
    // A null camera, or one without an object, makes the call do nothing.
    const auto object = camera ? camera->GetSceneObject() : nullptr;
    if (!object)
        return;
    if (Platform::Application::IsPlaying())
        Platform::Object::Destroy(object);
    else
        Platform::Object::DestroyImmediate(object);
}

} // namespace WaterSystem
