// platform/ui/VertexHelper.h
//
// VertexHelper — the mesh a UI graphic fills: vertices and triangles, as the engine's vertex helper offers them
// (count, read and write a vertex, add a quad, export and import a triangle stream, clear). A quad is four
// vertices (top-left, top-right, bottom-right, bottom-left) and two triangles; a triangle stream has six
// vertices per quad (0, 1, 2, 2, 3, 0).
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/TextGenerator.h"

namespace Platform {

class VertexHelper {
public:
    int CurrentVertCount() const { return static_cast<int>(m_verts.size()); }
    int CurrentIndexCount() const { return static_cast<int>(m_indices.size()); }
    // Out-of-range indexes throw std::out_of_range.
    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);
    void AddVert(const UIVertex& vertex) { m_verts.push_back(vertex); }
    void AddTriangle(int a, int b, int c);
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    // Six vertices per quad, in triangle order.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Rebuilds the mesh from a triangle stream: every six vertices become one quad again (a stream whose length
    // is not a multiple of six keeps its whole quads only).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    void Clear();

    const std::vector<UIVertex>& Verts() const { return m_verts; }
    const std::vector<int>& Indices() const { return m_indices; }

private:
    std::vector<UIVertex> m_verts;
    std::vector<int> m_indices;
};

} // namespace Platform
