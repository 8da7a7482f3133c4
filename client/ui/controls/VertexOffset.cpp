/*
 * Moves each vertex along one axis by an amount that depends on its position on the other axis.
 * ModifyMesh measures the reference box once and then applies the shift to each mesh it is given;
 * SetParam changes the parameters and marks the graphic dirty, which the bridge does every frame
 * while update is set.
 */
#include "client/ui/controls/VertexOffset.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/VertexHelper.h"

namespace Vorex::Client::UI {

void VertexOffset::SetParam(float newRange, std::int32_t newDirection, bool newScaleOrMove) {
    range = newRange;
    direction = newDirection;
    scaleOrMove = newScaleOrMove;
    if (auto g = graphic())
        g->SetVerticesDirty();
}

void VertexOffset::ModifyMesh(Platform::VertexHelper& vh) {
    int count = vh.CurrentVertCount();
    if (!init && count > 0) {
        Platform::UIVertex a, b;
        vh.PopulateUIVertex(a, 0);
        // With the four vertices of one quad this reads index 2, the corner opposite vertex 0 when
        // the corners run round the quad. A single vertex is compared with itself and leaves the
        // box unmeasured.
        vh.PopulateUIVertex(b, count >= 2 ? count - 2 : 0);
        // A degenerate box would divide by zero for good: it does not count as measured.
        if (b.position.x - a.position.x != 0 && b.position.y - a.position.y != 0) {
            width = b.position.x - a.position.x;
            height = b.position.y - a.position.y;
            x0 = a.position.x;
            y0 = a.position.y;
            xCenter = (a.position.x + b.position.x) / 2;
            yCenter = (a.position.y + b.position.y) / 2;
            init = true;
        }
    }
    if (!IsActive() || !init)
        return;
    Platform::UIVertex v;
    for (int i = 0; i < count; ++i) {
        vh.PopulateUIVertex(v, i);
        auto& p = v.position;
        if (direction == 2 || direction == 3) {
            float t = (p.x - x0) / width;
            if (direction == 2)
                t = 1 - t;
            // Take direction 3, range 0.5 and a box of 200 by 100: at the far x edge t is 1.
            // Moving shifts the vertices there by 0.5 * 100 = 50; scaling shifts y by half its
            // distance from yCenter, so 50 above the centre becomes 75.
            float s = scaleOrMove ? p.y - yCenter : height;
            p.y += t * range * s;
        } else {
            float t = (p.y - y0) / height;
            if (direction == 1)
                t = 1 - t;
            float s = scaleOrMove ? p.x - xCenter : width;
            p.x += t * range * s;
        }
        vh.SetUIVertex(v, i);
    }
}

void VertexOffsetBridge::Start() {
    auto owner = GetSceneObject();
    // The list is taken once, at the start, so effects added below later are not driven.
    vertexOffsets =
        owner ? owner->GetComponentsInChildren<VertexOffset>() : std::vector<std::shared_ptr<VertexOffset>>{};
}

void VertexOffsetBridge::Update() {
    if (!update)
        return;
    for (const auto& effect : vertexOffsets)
        if (effect)
            effect->SetParam(range, direction, scaleOrMove);
}

} // namespace Vorex::Client::UI
