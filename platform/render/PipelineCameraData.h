// platform/render/PipelineCameraData.h
//
// PipelineCameraData — the render pipeline's own settings of one camera, a component beside it: whether it draws
// shadows, whether it asks for the depth and opaque textures, which renderer of the pipeline asset draws it (-1: the
// default one), and whether it is a base camera or an overlay drawn over a base camera. A camera without this
// component is a base camera with the pipeline's defaults.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneObject.h"

namespace Platform {

enum class CameraRenderType : int { Base = 0, Overlay = 1 };

class PipelineCameraData : public Behaviour {
public:
    bool renderShadows = true;
    bool requiresDepthTexture = false;
    bool requiresOpaqueTexture = false;
    int rendererIndex = -1;
    CameraRenderType renderType = CameraRenderType::Base;

    // The component on `object`, added when it has none.
    static std::shared_ptr<PipelineCameraData> Of(SceneObject& object) {
        if (auto data = object.GetComponent<PipelineCameraData>())
            return data;
        return object.AddComponent<PipelineCameraData>();
    }
};

} // namespace Platform
