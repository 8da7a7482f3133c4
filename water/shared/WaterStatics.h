// water/shared/WaterStatics.h
//
// The class-wide switches that the settings items write and the water component and the render features read,
// kept below both so that neither includes the other: the water's `isOptimized` flag (true at start: the shader's
// own Gerstner displacement stays off), and the screen-space planar reflection's `Enable`, `Scale` (0.5 at start)
// and `WaterLevel`. Water and SSPlanarReflectionFeature expose them under their own names.
// PlanarReflectionBinding is the seam through which the reflection item reaches the planar reflection component
// of a water object: the component's library installs it; without it the item switches nothing on the scene side.
// RippleShaderBinding is the same kind of seam for the ripple settings' InitShader: it finds the first water feature
// of the pipeline's default renderer and hands out its three ripple shaders.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>

#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "water/shared/WaterFwd.h"

namespace WaterSystem {

struct WaterStatics {
    static inline bool isOptimized = true;
};

struct SSPlanarReflectionStatics {
    static inline bool Enable = false;
    static inline float Scale = 0.5f;
    static inline float WaterLevel = 0;
};

struct PlanarReflectionBinding {
    // enable = true: find or add the object's planar reflection component, give it the settings and the water's
    // material, height and name, and enable it. enable = false: disable the object's component if it has one.
    using Apply = std::function<void(Platform::SceneObject& object, const Data::PlanarReflectionSettings* settings,
                                     const std::shared_ptr<Platform::Material>& material, bool enable)>;
    static inline Apply apply;
};

struct RippleShaderBinding {
    // False, the shaders untouched, when the default renderer has no water feature.
    using Find =
        std::function<bool(std::shared_ptr<Platform::Shader>& height, std::shared_ptr<Platform::Shader>& curHeight,
                           std::shared_ptr<Platform::Shader>& normal)>;
    static inline Find find;
};

} // namespace WaterSystem
