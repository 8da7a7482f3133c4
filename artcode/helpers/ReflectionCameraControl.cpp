/*
 * Shows a mirrored view on a plane through a second camera that renders into a texture.
 * InitializeReflection links camera, texture, material and plane in that order; LateUpdate then
 * only keeps the second camera in step with the main one. A reflection camera, shader or material
 * already assigned is reused, while the texture is made anew on each call.
 */
#include "artcode/helpers/ReflectionCameraControl.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace ArtCode::TATools {
namespace {

float Normalised(float degrees) {
    // fmod keeps the sign of its input, so negative results are lifted: -30 gives 330, and 725
    // gives 5.
    const float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360 : d;
}

} // namespace

void ReflectionCameraControl::InitializeReflection() {
    mainCamera = GetComponent<Platform::Camera>();
    if (!mainCamera) {
        Platform::Log::Error(kNotOnCamera);
        return;
    }
    if (!reflectionCamera)
        reflectionCamera = Platform::SceneObject::Create("Reflection Camera")->AddComponent<Platform::Camera>();
    reflectionCamera->SetCullingMask(mainCamera->CullingMask());
    reflectionCamera->SetFieldOfView(mainCamera->FieldOfView());
    reflectionRT = std::make_shared<Platform::RenderTexture>(Platform::Screen::Width(), Platform::Screen::Height(), 16,
                                                             Platform::RenderTextureFormat::Default);
    reflectionRT->SetName(kTargetName);
    reflectionCamera->SetTargetTexture(reflectionRT);

    if (!reflectionMaterial) {
        if (!reflectionShader)
            reflectionShader = Platform::Shader::Find(kShaderName);
        // Stopping here leaves the reflection camera already set to render into the target, but
        // the plane's material untouched.
        if (!reflectionShader) {
            Platform::Log::Error(kNoShader);
            return;
        }
        reflectionMaterial = std::make_shared<Platform::Material>(reflectionShader);
    }
    reflectionMaterial->SetTexture("_MainTex", reflectionRT);
    if (reflectionPlane)
        if (const auto renderer = reflectionPlane->GetComponent<Platform::MeshRenderer>())
            renderer->SetSharedMaterial(reflectionMaterial);
}

void ReflectionCameraControl::LateUpdate() {
    if (!reflectionCamera) {
        Platform::Log::Error(kNoReflectionCamera);
        return;
    }
    if (!reflectionPlane) {
        Platform::Log::Error(kNoPlane);
        return;
    }
    if (!mainCamera)
        return;
    const auto main = mainCamera->GetTransform();
    const auto mirror = reflectionCamera->GetTransform();
    const float h = reflectionPlane->GetTransform()->GetPosition().y;
    const auto p = main->GetPosition();
    // With the plane at h = 2, a camera at y = 5 goes to y = -1, as far below as it was above.
    mirror->SetPosition({p.x, 2 * h - p.y, p.z});
    const auto e = main->GetLocalEulerAngles();
    mirror->SetLocalEulerAngles({-Normalised(e.x), Normalised(e.y), Normalised(e.z)});
    // Copied every frame so that zooming is followed; the culling mask is copied only at
    // initialisation.
    reflectionCamera->SetFieldOfView(mainCamera->FieldOfView());
}

} // namespace ArtCode::TATools
