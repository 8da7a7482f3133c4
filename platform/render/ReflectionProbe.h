// platform/render/ReflectionProbe.h
//
// ReflectionProbe — a box-shaped reflection probe of a scene: its box (centre in the object's local space, size
// in world units, not scaled by the transform) and its baked cubemap. AllProbes lists every live probe the
// engine knows, active or not, in the order they were made; WorldBounds is the box around the centre taken to
// world space by the object (TransformPoint). The global HDR-decode array is the one set of decode vectors
// (one per probe cubemap) that shaders read.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class ReflectionProbe : public Behaviour {
public:
    ReflectionProbe();
    ~ReflectionProbe() override;

    Vector3 center;
    Vector3 size{10, 10, 10};
    std::shared_ptr<Object> bakedTexture;

    // The box in world space (centre through the object's transform, size unscaled).
    Bounds WorldBounds() const;

    static std::vector<std::shared_ptr<ReflectionProbe>> AllProbes();
    static void SetGlobalHDRDecodeValues(const std::vector<Vector4>& values);
    static const std::vector<Vector4>& GlobalHDRDecodeValues();
};

} // namespace Platform
