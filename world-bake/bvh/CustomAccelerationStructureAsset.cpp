// world-bake/bvh/CustomAccelerationStructureAsset.cpp
#include "world-bake/bvh/CustomAccelerationStructureAsset.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Gizmos.h"

namespace PVS {
namespace {

// Blue marks inner nodes in both trees. Green and red grade top leaves by instance count, and cyan
// marks bottom leaves. Red also draws triangle edges and green the instance boxes.
constexpr Platform::Color kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kCyan{0, 1, 1, 1};

void WireBox(const AABB& b) {
    Platform::Gizmos::DrawWireCube((b.Min + b.Max) * 0.5f, b.Max - b.Min);
}

// Decides only whether a box is drawn; the walk goes on below a hidden node. Leaf-only mode
// ignores the wanted depth. Otherwise one level shows, the root being 0: with a wanted depth of 2,
// a leaf at depth 1 stays hidden.
bool Shown(const CustomBvhDisplay& s, bool leaf, int depth, int wantedDepth) {
    return s.gizmoShowNode && (s.gizmoShowOnlyLeafNode ? leaf : depth == wantedDepth);
}

// The sign test comes before the cast, so -1, the mark for no child, is rejected as an index.
template <class Node> bool Valid(const std::vector<Node>& nodes, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < nodes.size();
}

struct Drawer {
    const CustomAccelerationStructureAsset& a;
    const CustomBvhDisplay& s;

    // Depth is bounded by the node count, so a damaged asset with a cycle still ends.
    void Top(int i, int depth) const {
        if (!Valid(a.m_TopBvhNodes, i) || depth > static_cast<int>(a.m_TopBvhNodes.size()))
            return;
        const TopBvhNode& n = a.m_TopBvhNodes[static_cast<std::size_t>(i)];
        const bool leaf = n.NodeLeft < 0;
        if (Shown(s, leaf, depth, s.gizmoDepthTop)) {
            // A leaf of 10 instances is still green; one of 11 turns red.
            Platform::Gizmos::SetColor(!leaf ? kBlue : n.InstanceCount > 10 ? kRed : kGreen);
            WireBox(n.Bounds);
        }
        if (!leaf) {
            Top(n.NodeLeft, depth + 1);
            Top(n.NodeRight, depth + 1);
        }
    }
    // Child indices count from the start of the whole shared node array, not from the
    // sub-geometry's root, so they are followed without adding an offset.
    void Bottom(int i, int depth) const {
        if (!Valid(a.m_BottomBvhNode, i) || depth > static_cast<int>(a.m_BottomBvhNode.size()))
            return;
        const BottomBvhNode& n = a.m_BottomBvhNode[static_cast<std::size_t>(i)];
        const bool leaf = n.NodeLeft < 0;
        if (Shown(s, leaf, depth, s.gizmoDepthBottom)) {
            Platform::Gizmos::SetColor(leaf ? kCyan : kBlue);
            WireBox(n.Bounds);
        }
        if (!leaf) {
            Bottom(n.NodeLeft, depth + 1);
            Bottom(n.NodeRight, depth + 1);
        } else if (s.gizmoShowTriangle) {
            Platform::Gizmos::SetColor(kRed);
            for (int t = n.TriStart; t < n.TriStart + n.TriCount; ++t)
                if (Valid(a.m_Triangles, t))
                    Triangle(a.m_Triangles[static_cast<std::size_t>(t)]);
        }
    }
    // Corners are used as stored, with no instance matrix applied, so the triangles lie in the
    // vertex array's own space, while instance boxes are in world space.
    void Triangle(const Int3& t) const {
        if (!Valid(a.m_Vertices, t.x) || !Valid(a.m_Vertices, t.y) || !Valid(a.m_Vertices, t.z))
            return;
        const auto& v = a.m_Vertices;
        const auto p0 = v[static_cast<std::size_t>(t.x)], p1 = v[static_cast<std::size_t>(t.y)],
                   p2 = v[static_cast<std::size_t>(t.z)];
        Platform::Gizmos::DrawLine(p0, p1);
        Platform::Gizmos::DrawLine(p1, p2);
        Platform::Gizmos::DrawLine(p2, p0);
    }
};

} // namespace

void CustomAccelerationStructureAsset::DrwaGizmo(const CustomBvhDisplay& setting) const {
    const Drawer draw{*this, setting};
    if (setting.gizmoShowTop && !m_TopBvhNodes.empty())
        draw.Top(0, 0);
    // The index picks a sub-geometry, not an instance; its NodeStart is the root of that bottom
    // tree. An index out of range draws no bottom tree.
    if (setting.gizmoShowBottom && setting.gizmoGeometyIndex >= 0 &&
        static_cast<std::size_t>(setting.gizmoGeometyIndex) < m_Geometries.size())
        draw.Bottom(m_Geometries[static_cast<std::size_t>(setting.gizmoGeometyIndex)].NodeStart, 0);
    if (setting.gizmoShowInstance) {
        Platform::Gizmos::SetColor(kGreen);
        for (const auto& instance : m_GeometryInstances)
            WireBox(instance.Bounds);
    }
    Platform::Gizmos::SetColor(Platform::Color::White());
}

void PVSRayTracingUpdate::OnDrawGizmos() const {
    for (int row = MinLine; row < MaxLine; ++row)
        for (int column = 0; column < ScreenWidth; ++column) {
            // Widened before multiplying so that a large row cannot overflow int. With a width of
            // 512, row 2 and column 3 give 1027.
            const long long index = static_cast<long long>(column) + static_cast<long long>(row) * ScreenWidth;
            if (index < 0 || index >= static_cast<long long>(OutputRay.size()))
                continue;
            const CustomRay& r = OutputRay[static_cast<std::size_t>(index)];
            Platform::Gizmos::DrawLine(r.Origin, r.Origin + r.Direction * r.TMin);
        }
}

void BVHInputMeshCompont::OnEnable() {
    const auto object = GetSceneObject();
    if (!object)
        return;
    const auto& t = object->GetTransform();
    const Platform::Vector3 p = t->GetPosition();
    // Writes the position only when the height differs, so an object already in place is left
    // untouched.
    if (p.y != sTerrainYPos)
        t->SetPosition({p.x, sTerrainYPos, p.z});
}

} // namespace PVS
