// client/ui/controls/VertexOffset.h
//
// VertexOffset — a mesh effect that shears a graphic's vertices in proportion to their place across a reference
// box (a perspective-like skew for banners and labels). The box is measured once, from the first mesh that
// gives it a width and a height; a mesh without vertices, or a degenerate first box (zero width or height,
// which would divide by zero), leaves it unmeasured until a later mesh.
// VertexOffsetBridge drives the parameters of all the effects on and below its object, frame by frame, so an
// animation needs to animate one component only.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/BaseMeshEffect.h"

namespace Vorex::Client::UI {

class VertexOffset : public Platform::BaseMeshEffect {
public:
    std::int32_t direction = 0;
    bool scaleOrMove = true;
    float range = 0;
    bool init = false;
    float width = 0;
    float height = 0;
    float x0 = 0;
    float y0 = 0;
    float xCenter = 0;
    float yCenter = 0;

    // Stores the three values and marks the graphic's vertices dirty.
    void SetParam(float newRange, std::int32_t newDirection, bool newScaleOrMove);
    void ModifyMesh(Platform::VertexHelper& vh) override;
};

class VertexOffsetBridge : public Platform::UIBehaviour {
public:
    bool update = false;
    std::int32_t direction = 0;
    bool scaleOrMove = true;
    float range = 0;
    std::vector<std::shared_ptr<VertexOffset>> vertexOffsets;

    void Start() override;
    void Update() override;
};

} // namespace Vorex::Client::UI
