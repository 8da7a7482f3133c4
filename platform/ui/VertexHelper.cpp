/*
 * Keeps a mesh as a vertex list and a list of indexes into it, and converts to and from a flat
 * stream where shared corners are repeated.
 */
#include "platform/ui/VertexHelper.h"

#include <stdexcept>

namespace Platform {

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
    if (i < 0 || i >= CurrentVertCount())
        throw std::out_of_range("VertexHelper: vertex index out of range");
    vertex = m_verts[static_cast<std::size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    if (i < 0 || i >= CurrentVertCount())
        throw std::out_of_range("VertexHelper: vertex index out of range");
    m_verts[static_cast<std::size_t>(i)] = vertex;
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    m_indices.insert(m_indices.end(), {a, b, c});
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    int start = CurrentVertCount();
    for (const auto& v : quad)
        m_verts.push_back(v);
    // With four vertices already stored, start is 4 and the triangles are 4, 5, 6 and 6, 7, 4.
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(m_indices.size());
    for (int index : m_indices)
        if (index >= 0 && index < CurrentVertCount())
            stream.push_back(m_verts[static_cast<std::size_t>(index)]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    // Adding 6 to i avoids subtracting from an unsigned size, which would wrap for a short stream.
    // Positions 3 and 5 repeat corners 2 and 0, so the fourth corner is at 4.
    for (std::size_t i = 0; i + 6 <= stream.size(); i += 6)
        AddUIVertexQuad({stream[i], stream[i + 1], stream[i + 2], stream[i + 4]});
}

void VertexHelper::Clear() {
    m_verts.clear();
    m_indices.clear();
}

} // namespace Platform
