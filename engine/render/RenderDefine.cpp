#include "engine/render/RenderDefine.h"

#include "platform/render/Shader.h"

namespace ElvoraEngine {

// The per-object lightmap bindings of the recording renderer.
const int RenderDefine::_FadeTime = Platform::Shader::PropertyToID(kFadeTimeName);
const int RenderDefine::LightmapSTId = Platform::Shader::PropertyToID("_LightmapST");
const int RenderDefine::ShadowMaskId = Platform::Shader::PropertyToID("_ShadowMask");
const int RenderDefine::ShadowMasksId = Platform::Shader::PropertyToID("_ShadowMasks");
const int RenderDefine::LightmapId = Platform::Shader::PropertyToID("_Lightmap");
const int RenderDefine::LightmapsId = Platform::Shader::PropertyToID("_Lightmaps");
const int RenderDefine::LightmapIndId = Platform::Shader::PropertyToID("_LightmapInd");
const int RenderDefine::LightmapsIndId = Platform::Shader::PropertyToID("_LightmapsInd");

} // namespace ElvoraEngine
