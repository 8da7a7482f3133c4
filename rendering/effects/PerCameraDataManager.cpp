/*
 * Lets per-camera records keep a pooled texture from frame to frame while its size and filter
 * still match, and release the textures and objects they hold.
 */
#include "rendering/effects/PerCameraDataManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"

namespace Elvora {

using namespace Platform;

bool ReuseRenderTexture(std::string_view name, const RenderTextureDescriptor& descriptor, FilterMode filter,
                        std::shared_ptr<RenderTexture>& texture) {
    if (texture && (texture->Width() != descriptor.width || texture->Height() != descriptor.height ||
                    texture->GetFilterMode() != filter))
        ReturnRenderTexture(texture);
    // A mismatch above has emptied the pointer, so first use and a changed request, say 1920x1080
    // to 960x540, share the path below. False means the old contents are still there.
    if (texture)
        return false;
    texture = RenderTexture::GetTemporary(descriptor.width, descriptor.height, descriptor.depthBufferBits,
                                          descriptor.colorFormat);
    texture->SetFilterMode(filter);
    texture->SetName(std::string(name));
    return true;
}

void ReturnRenderTexture(std::shared_ptr<RenderTexture>& texture) {
    RenderTexture::ReleaseTemporary(texture);
    texture.reset();
}

void SafeDestroy(std::shared_ptr<Object>& object) {
    if (object && IsMainThread()) {
        if (Application::IsPlaying())
            Object::Destroy(object);
        else
            Object::DestroyImmediate(object);
    }
    // Reached off the main thread too, where only this reference is dropped.
    object.reset();
}

} // namespace Elvora
