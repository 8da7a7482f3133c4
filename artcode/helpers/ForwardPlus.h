// artcode/helpers/ForwardPlus.h
//
// ForwardPlus — uploads the scene's extra point lights to shader globals each frame: the disabled lights (enabled
// ones are the engine's own) on objects of a loaded scene that are active in the hierarchy and have a parent, in
// search order, as "FP_Light<i>" (colour times intensity) and "FP_LightPos<i>" (position, range squared). Slots 0
// to 3 are always written; a slot without a light is black (0, 0, 0, 1) and zero. The last instance to run wins.
// LinearEyeDepth turns a depth-buffer value into eye distance with the main camera's clip planes.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Light.h"

namespace ArtCode::TATools {

class ForwardPlus : public Platform::Behaviour {
public:
    // Always written, with or without lights.
    static constexpr int kFixedSlots = 4;

    std::vector<std::shared_ptr<Platform::Light>> lights;

    void Update() override;
    // 1 / (1/f + (1/n - 1/f) z) with the main camera's near n and far f; z itself without a main camera.
    static float LinearEyeDepth(float z);
};

} // namespace ArtCode::TATools
