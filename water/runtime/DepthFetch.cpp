/*
 * Takes one picture of the sea floor from above and returns it as a texture the caller owns. The
 * data goes from the camera's depth target through the copy shader into a single-channel target,
 * and from there into the new texture. The camera and both temporary targets live only for the
 * length of the call, so the release steps at the end have to follow the read-back.
 */
#include "water/runtime/DepthFetch.h"

#include "platform/engine/LayerMask.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/PipelineCameraData.h"
#include "platform/render/RenderTexture.h"
#include "water/runtime/HiddenCamera.h"

namespace WaterSystem {
namespace {

void PointAndClampOnGles(Platform::RenderTexture& texture) {
    const auto device = Platform::SystemInfo::GetGraphicsDeviceType();
    if (device != Platform::GraphicsDeviceType::OpenGLES2 && device != Platform::GraphicsDeviceType::OpenGLES3)
        return;
    texture.SetFilterMode(Platform::FilterMode::Point);
    texture.SetWrapMode(Platform::TextureWrapMode::Clamp);
}

} // namespace

std::shared_ptr<Platform::Texture2D> DepthFetch::GetDepth(Platform::Vector3 position, float deltaHeight,
                                                          float orthographicSize, float waterMaxVisibility,
                                                          const std::shared_ptr<Platform::Shader>& depthCopyShader) {
    auto camera = MakeHiddenCamera(kCameraName, 1);
    const auto object = camera->GetSceneObject();
    Platform::PipelineCameraData::Of(*object)->renderShadows = false;
    const auto t = object->GetTransform();
    // The raise also shifts the captured range, since the clip distances are measured down from
    // the camera.
    t->SetPosition(position + Platform::Vector3{0, 1, 0} * deltaHeight);
    t->SetLocalEulerAngles({90, 0, 0}); // forward straight down, up along world forward
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(orthographicSize);
    camera->SetNearClipPlane(0.1f);
    camera->SetFarClipPlane(waterMaxVisibility);
    camera->allowHDR = false;
    camera->allowMSAA = false;
    const int layer = Platform::LayerMask::NameToLayer(kLayer);
    // A layer name that is not defined gives a negative index, which must not be used as a shift
    // count; the mask is then 0 and the camera draws nothing. Layer 8, for example, gives 256.
    camera->SetCullingMask(layer < 0 ? 0 : 1 << layer);

    auto depth = Platform::RenderTexture::GetTemporary(kSize, kSize, 24, Platform::RenderTextureFormat::Depth);
    auto copy = Platform::RenderTexture::GetTemporary(kSize, kSize, 0, Platform::RenderTextureFormat::R16);
    PointAndClampOnGles(*depth);
    PointAndClampOnGles(*copy);
    camera->SetTargetTexture(depth);
    camera->Render();
    // Detaches the target, so the camera no longer refers to it when it goes back to the pool.
    camera->SetTargetTexture(nullptr);
    if (depthCopyShader) {
        const Platform::Material material(depthCopyShader);
        Platform::CommandBuffer blit("DepthFetch");
        blit.Blit(depth, copy, material, 0);
        blit.Execute();
    }

    auto result = std::make_shared<Platform::Texture2D>(kSize, kSize, Platform::TextureFormat::R16, 1, true);
    // Has to come before the release of the copy target, whose contents may be reused afterwards.
    result->CopyPixels(*copy);
    result->Apply();
    Platform::RenderTexture::ReleaseTemporary(depth);
    Platform::RenderTexture::ReleaseTemporary(copy);
    DestroyHiddenCamera(camera);
    return result;
}

} // namespace WaterSystem
