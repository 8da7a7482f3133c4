/*
 * Resolves the shader property names from the header into integer ids once, during static
 * initialization; static initializers in other source files must not read these ids, because the
 * order between source files is unspecified.
 */
#include "engine/render/RenderDefine.h"

#include "platform/render/Shader.h"

namespace ElvoraEngine {

// The per-object lightmap bindings of the recording renderer.
const int RenderDefine::_FadeTime = Platform::Shader::PropertyToID(kFadeTimeName);
const int RenderDefine::LightmapSTId = Platform::Shader::PropertyToID(kLightmapSTName);
const int RenderDefine::ShadowMaskId = Platform::Shader::PropertyToID(kShadowMaskName);
const int RenderDefine::ShadowMasksId = Platform::Shader::PropertyToID(kShadowMasksName);
const int RenderDefine::LightmapId = Platform::Shader::PropertyToID(kLightmapName);
const int RenderDefine::LightmapsId = Platform::Shader::PropertyToID(kLightmapsName);
const int RenderDefine::LightmapIndId = Platform::Shader::PropertyToID(kLightmapIndName);
const int RenderDefine::LightmapsIndId = Platform::Shader::PropertyToID(kLightmapsIndName);

} // namespace ElvoraEngine
